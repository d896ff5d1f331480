/*
 * Turns the dispatcher's aboutToBlock signal into a single callback. Once armed, each signal
 * checks the caller's condition and then the watched widget's short timers; the callback runs when
 * the condition holds and no such timer is left. The application must exist before construction,
 * since the dispatcher is taken from it.
 */
#include "IdleWatch.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QWindow>

#include <algorithm>
#include <utility>

IdleWatch::IdleWatch(QObject* parent) : QObject(parent)
{
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            &IdleWatch::aboutToBlock, Qt::DirectConnection);
}

bool IdleWatch::dispatcherTellsIdle(QString& why)
{
    const QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    const QString name = QString::fromLatin1(dispatcher->metaObject()->className());
    if (name.contains(QLatin1String("Glib"), Qt::CaseInsensitive)) {
        why =
            QStringLiteral("%1 announces every turn of the loop; run with QT_NO_GLIB=1").arg(name);
        return false;
    }
    return true;
}

void IdleWatch::arm(std::function<bool()> ready, std::function<void()> onIdle)
{
    ready_ = std::move(ready);
    onIdle_ = std::move(onIdle);
}

namespace {

// Longer timers wait for the user (a blink, a tooltip, a double click), not for work to be done.
constexpr int kWorkTimerMs = 50;

bool hasWorkTimer(const QAbstractEventDispatcher& dispatcher, QObject* object)
{
    const auto timers = dispatcher.registeredTimers(object);
    // One short timer is enough: an interval of 16 ms counts as work, one of exactly 50 ms does
    // not.
    return std::any_of(timers.cbegin(), timers.cend(),
                       [](const auto& timer) { return timer.interval < kWorkTimerMs; });
}

} // namespace

bool IdleWatch::workWaiting() const
{
    if (!widget_)
        return false;
    const QAbstractEventDispatcher& dispatcher = *QAbstractEventDispatcher::instance();
    // The window handle is null until the native window exists, and it is checked separately
    // because findChildren() on the widget does not reach it.
    if (hasWorkTimer(dispatcher, widget_) ||
        (widget_->windowHandle() && hasWorkTimer(dispatcher, widget_->windowHandle())))
        return true;
    const QList<QObject*> parts = widget_->findChildren<QObject*>();
    return std::any_of(parts.cbegin(), parts.cend(),
                       [&](QObject* part) { return hasWorkTimer(dispatcher, part); });
}

void IdleWatch::aboutToBlock()
{
    // The order matters: ready_ is empty whenever nothing is armed, and ready_() may set the
    // widget that workWaiting() then inspects.
    if (!onIdle_ || !ready_() || workWaiting())
        return;
    ready_ = nullptr;
    // onIdle_ is emptied before the call, so a callback that runs a nested event loop is not
    // entered twice and may call arm() again.
    std::exchange(onIdle_, nullptr)();
}
