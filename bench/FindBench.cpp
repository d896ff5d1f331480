/*
 * Times the search of a report preview as a person would use it, and writes one line of figures
 * for each text. The report is run once; every round then works on that same preview, typing the
 * text as key events and turning the event loop until the first hit shows and the count of hits
 * ends. A round with a hit also times a plain draw of the hit's page, so the search can be weighed
 * against the least it could cost. The rounds need the finished report, since their starting pages
 * come from its page count.
 */
#include "FindBench.h"

#include "qr/ReportPreview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace bench {

namespace {

// The limit for one call of waitFor, ten minutes, not for a round or the whole run.
constexpr int kWaitMs = 600000;

// As a keyboard sends it, shortcuts looked up on the way (Qt Test's path).
void press(QWidget* widget, int key, Qt::KeyboardModifiers modifiers, const QString& text = {})
{
    QTest::sendKeyEvent(QTest::Click, widget, static_cast<Qt::Key>(key), text, modifiers);
}

// Runs the event loop until `done` holds (checked every millisecond) or the wait is over;
// the longest gap between two turns of the loop meanwhile goes to `longestGapMs`.
bool waitFor(const std::function<bool()>& done, qint64* longestGapMs = nullptr)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    while (!done()) {
        if (clock.elapsed() > kWaitMs)
            return false;
        // Returns once no event is pending rather than sleeping for one, so the loop keeps turning
        // and the gaps measured are time spent in work.
        QApplication::processEvents(QEventLoop::AllEvents, 1);
        const qint64 now = clock.elapsed();
        // The earlier maximum is kept, so the two waits of a round share one figure.
        if (longestGapMs)
            *longestGapMs = std::max(*longestGapMs, now - last);
        last = now;
    }
    return true;
}

// Sorts its own copy, so the caller's values stay in round order, which first_round_find_ms relies
// on. For 4, 1, 3, 2 the middle is 2 and the result (2 + 3) / 2 = 2.5; with no values it is -1.
double median(std::vector<double> values)
{
    if (values.empty())
        return -1.0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

// A time of -1 means not measured: without a hit, findMs and floorMs both stay so.
struct Round {
    double findMs = -1.0;
    double floorMs = -1.0;
    double countMs = -1.0;
    qint64 longestGapMs = 0;
    int page = 0;
    int from = 0;
    QString counted;
};

Round findRound(qr::ReportPreview& preview, const QString& text, int from)
{
    Round round;
    round.from = from;
    auto* view = preview.findChild<QScrollArea*>();
    auto* edit = preview.findChild<QLineEdit*>(QStringLiteral("edtProcurar"));
    auto* count = preview.findChild<QLabel*>(QStringLiteral("lblOcorrencias"));
    preview.showPage(from);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
    int shown = 0;
    // The slot writes to a local by reference, so it must be disconnected before this function
    // returns.
    const QMetaObject::Connection watch =
        QObject::connect(&preview, &qr::ReportPreview::hitShown, [&](int page) { shown = page; });
    QElapsedTimer clock;
    for (const QChar character : text) {
        press(edit, character.toUpper().unicode(), Qt::NoModifier, QString(character));
        clock.start(); // from the last key on
        // Drops a hit already shown for a shorter beginning of the text.
        shown = 0;
    }
    // The label's wording is the only sign that the count still runs; if the preview words it
    // otherwise, the waits end at once.
    const auto counting = [&] {
        return count->text().contains(QStringLiteral("procurando"));
    };
    // The wait also ends when the count finishes without a hit, hence the second test of shown.
    const bool found =
        waitFor([&] { return shown > 0 || !counting(); }, &round.longestGapMs) && shown > 0;
    round.findMs = found ? clock.nsecsElapsed() / 1e6 : -1.0;
    round.page = shown;
    waitFor([&] { return !counting(); }, &round.longestGapMs);
    // On the same clock as findMs, so it includes the time to the first hit.
    round.countMs = clock.nsecsElapsed() / 1e6;
    round.counted = count->text();
    QObject::disconnect(watch);
    QTest::keyClick(edit, Qt::Key_Escape);
    if (found) {
        // The floor: the same page drawn without find, coming from another page.
        preview.showPage(round.page > 1 ? round.page - 1 : round.page + 1);
        QElapsedTimer floor;
        floor.start();
        // Only the call itself is timed, with no turn of the event loop, while findMs includes
        // such turns.
        preview.showPage(round.page);
        round.floorMs = floor.nsecsElapsed() / 1e6;
    }
    return round;
}

} // namespace

int runFind(const qr::ReportRequest& request, const QStringList& texts, int rounds,
            QTextStream& out)
{
    auto* preview = new qr::ReportPreview(request);
    preview->resize(1000, 800);
    preview->show();
    preview->activateWindow();
    QElapsedTimer run;
    run.start();
    if (!waitFor([&] { return !preview->isRunning(); }))
        return 1;
    out << "report=\"" << request.report.title << "\" pages=" << preview->pageCount()
        << " run_ms=" << run.elapsed() << '\n';
    int failed = 0;
    for (const QString& text : texts) {
        std::vector<double> find, floor, ratio, count;
        qint64 gap = 0;
        Round last;
        for (int index = 0; index < rounds; ++index) {
            // Each round starts seven pages earlier, never before page 1: with 100 pages 50, 43,
            // 36; with 10 pages 5, 1, 1.
            const int from = std::max(1, preview->pageCount() / 2 - index * 7);
            last = findRound(*preview, text, from);
            count.push_back(last.countMs);
            gap = std::max(gap, last.longestGapMs);
            if (last.findMs < 0) {
                // No occurrence: only the count, which then read every page, is timed.
                failed += last.counted != u"Nenhuma ocorrência";
                continue;
            }
            find.push_back(last.findMs);
            floor.push_back(last.floorMs);
            // Divided round by round before the median: 10/5, 30/10 and 20/4 give 3, where the
            // medians 20 and 5 would give 4.
            ratio.push_back(last.findMs / last.floorMs);
        }
        // The pages and the counted text are the last round's; the other figures cover all rounds,
        // those of find only the rounds with a hit.
        out << "text=\"" << text << "\" rounds=" << count.size() << " from_page=" << last.from
            << " hit_page=" << last.page << " find_ms=" << median(find) << " find_min_ms="
            << (find.empty() ? -1.0 : *std::min_element(find.begin(), find.end()))
            << " find_max_ms="
            << (find.empty() ? -1.0 : *std::max_element(find.begin(), find.end()))
            << " first_round_find_ms=" << (find.empty() ? -1.0 : find.front())
            << " floor_ms=" << median(floor) << " ratio_pairs=" << median(ratio)
            << " count_all_ms=" << median(count) << " longest_loop_gap_ms=" << gap << " counted=\""
            << last.counted << "\"\n";
        out.flush();
    }
    delete preview;
    return failed == 0 ? 0 : 1;
}

} // namespace bench
