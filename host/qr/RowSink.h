#pragma once

#include <QStringList>
#include <QVariantList>

#include <atomic>

namespace qr {

// How far a run's pages are, for a progress to tell from another thread: the pages laid out
// while the rows come, then those painted of all of them once every row has come (toPaint is 0
// until the painting starts).
struct PageProgress {
    std::atomic<int> made = 0;
    std::atomic<int> painted = 0;
    std::atomic<int> toPaint = 0;
};

// Where the rows of a report run go, one at a time, so nothing on the way holds them all.
// `begin` gets the query's field names in result order; every `row` has one value per field.
// A sink raises ReportError when it cannot go on. A sink destroyed without `end` having returned
// was cancelled or failed, and must leave nothing that looks like a complete output. A sink
// belongs to whoever feeds it (a ReportRun owns the sinks given to it); the cancel flag it watches
// is the feeder's.
class RowSink {
public:
    virtual ~RowSink() = default;

    virtual void begin(const QStringList& fields) = 0;
    virtual void row(const QVariantList& values) = 0;
    virtual void end() = 0;

    // The run's cancel request, for a sink whose `end` takes long (a PDF painted page by page).
    void watchCancel(const std::atomic<bool>* requested) { cancelRequested_ = requested; }
    const std::atomic<bool>* cancelFlag() const { return cancelRequested_; }
    // Where a sink that makes pages tells how far they are; none by default.
    void watchPages(PageProgress* pages) { pages_ = pages; }
    PageProgress* pageProgress() const { return pages_; }

private:
    const std::atomic<bool>* cancelRequested_ = nullptr;
    PageProgress* pages_ = nullptr;
};

} // namespace qr
