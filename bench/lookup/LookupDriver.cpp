/*
 * Clicks a lookup button and types keys through QTest, timing each action until its idle condition
 * holds. The click blocks while the dialog is open, so the later steps run from the dialog's own
 * event loop: the listing callback records its time and posts the first key, each key's callback
 * posts the next, and the step after the last key rejects the dialog. The clock, the watchdog and
 * the dialog pointer are shared by these callbacks, so one step must finish before the next
 * starts. A failure rejects the dialog too, which lets the blocked click return.
 */
#include "LookupDriver.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDialog>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

constexpr int kStepTimeoutMs = 10000;

double elapsedMs(const QElapsedTimer& clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

// Counts the paints of the lookup list, to know it was drawn after the change timed.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(int& paints) : paints_(paints) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Rows are painted on the table's viewport, whose parent is the view itself, so it is the
        // parent's name that is tested.
        if (event->type() == QEvent::Paint && watched->parent() &&
            watched->parent()->objectName() == QLatin1String("grdLista"))
            ++paints_;
        return false;
    }

private:
    int& paints_;
};

LookupDriver::LookupDriver(IdleWatch& idle) : idle_(idle)
{
    stepWatchdog_.setSingleShot(true);
    QObject::connect(&stepWatchdog_, &QTimer::timeout, [this] { fail(stepFailure_); });
}

void LookupDriver::expectIdle(const QString& failure)
{
    // The watchdog reads this text when it fires, and starting it again replaces the previous
    // step's deadline.
    stepFailure_ = failure;
    stepWatchdog_.start(kStepTimeoutMs);
}

QTableView* LookupDriver::grid() const
{
    return dialog_ ? dialog_->findChild<QTableView*>(QStringLiteral("grdLista")) : nullptr;
}

void LookupDriver::fail(const QString& why)
{
    // The first reason wins: after a timeout before the listing, repetition() also reports that no
    // dialog opened, which must not replace the real cause.
    if (failure_.isEmpty())
        failure_ = why;
    if (dialog_)
        dialog_->reject();
}

LookupTimes LookupDriver::run(const LookupCase& lookup, int repetitions)
{
    LookupTimes times;
    times.keys.resize(std::size_t(lookup.keys.size()));
    PaintCounter counter(paints_);
    qApp->installEventFilter(&counter);
    QTest::mouseClick(lookup.listChoice, Qt::LeftButton, {},
                      QPoint(6, lookup.listChoice->height() / 2));
    // One pass more than asked, since the first click is kept apart: 30 repetitions make 31
    // clicks, with 30 samples in listing and 31 for each key.
    for (int done = 0; done <= repetitions && failure_.isEmpty(); ++done)
        repetition(lookup, times, done == 0);
    qApp->removeEventFilter(&counter);
    // Leaves failure_ empty, so the same driver can run the next lookup.
    times.failure = std::exchange(failure_, QString());
    return times;
}

bool LookupDriver::repetition(const LookupCase& lookup, LookupTimes& times, bool first)
{
    if (lookup.beforeClick)
        lookup.beforeClick();
    QCoreApplication::processEvents();
    dialog_ = nullptr;
    listed_ = false;
    // paints_ keeps growing over the whole run, so this click's paints are counted from here.
    const int paintMark = paints_;
    idle_.arm(
        [this, &lookup, paintMark] {
            if (!dialog_) {
                dialog_ = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                if (!dialog_)
                    return false;
                idle_.watch(dialog_);
            }
            const QTableView* list = grid();
            return list && dialog_->isVisible() && dialog_->windowHandle()->isExposed() &&
                   list->model()->rowCount() == lookup.expectedRows && paintsSince(paintMark) > 0;
        },
        [this, &lookup, &times, first] {
            (first ? times.firstListing : times.listing).add(elapsedMs(clock_));
            stepWatchdog_.stop();
            listed_ = true;
            // On the dialog, so a step left over from a failure dies with it.
            QTimer::singleShot(0, dialog_, [this, &lookup, &times] { typeKey(lookup, times, 0); });
        });
    expectIdle(QStringLiteral("%1: the dialog did not list %2 rows and go idle")
                   .arg(lookup.name)
                   .arg(lookup.expectedRows));
    clock_.start();
    QTest::mouseClick(lookup.button, Qt::LeftButton);
    // The click returns once the dialog is closed.
    stepWatchdog_.stop();
    // The armed callbacks refer to this call's arguments, so they are dropped before it returns.
    idle_.arm(nullptr, nullptr);
    idle_.watch(nullptr);
    if (!listed_)
        fail(QStringLiteral("%1: no lookup dialog opened").arg(lookup.name));
    QCoreApplication::processEvents();
    return failure_.isEmpty();
}

void LookupDriver::typeKey(const LookupCase& lookup, LookupTimes& times, int step)
{
    if (!dialog_)
        return;
    // With no keys this already holds at step 0, and the dialog closes right after its listing.
    if (step == lookup.keys.size()) {
        dialog_->reject();
        return;
    }
    const KeyStep& key = lookup.keys[step];
    QTableView* list = grid();
    // A key that leaves the same rows repaints nothing: the idle loop is the whole answer.
    idle_.arm([list, &key] { return list->model()->rowCount() == key.expectedRows; },
              [this, &lookup, &times, step] {
                  const double ms = elapsedMs(clock_);
                  stepWatchdog_.stop();
                  times.keys[std::size_t(step)].add(ms);
                  times.allKeys.add(ms);
                  // Posted rather than called, so this callback returns before the next key arms a
                  // new one.
                  QTimer::singleShot(0, dialog_, [this, &lookup, &times, step] {
                      typeKey(lookup, times, step + 1);
                  });
              });
    expectIdle(
        QStringLiteral("%1: after key %2 (step %3) the list did not show %4 rows and go idle")
            .arg(lookup.name, key.label)
            .arg(step + 1)
            .arg(key.expectedRows));
    QWindow* window = dialog_->windowHandle();
    clock_.start();
    if (key.text)
        QTest::keyClick(window, key.text);
    else
        QTest::keyClick(window, Qt::Key(key.key));
}
