#pragma once

#include "qr/RowSink.h"

#include <QString>

#include <atomic>
#include <functional>

class QIODevice;
class QPdfWriter;

namespace qr {

class ReportDocument;

// The pages of a report painted into one PDF by several threads at once. The pages are parted
// into runs of about equal length; each run is painted by a thread of its own (named
// ksv-pdf-paint) into a temporary file of its own through a QPdfWriter set up by `prepare`, and
// the files are then joined in order (PdfJoin) into the target. A cancel request or a part that
// fails stops every part between two pages; every thread has ended and every temporary file is
// gone when `paint` returns or raises.
class ParallelPdf {
public:
    // Threads beyond this add memory (each has its own shapes, fonts and writer) for little.
    static constexpr int kMostThreads = 4;
    // A part embeds its own subset of the fonts (some 10 KiB a face): a run shorter than this
    // would make the file noticeably larger.
    static constexpr int kLeastPagesPerPart = 64;

    // How many parts `pages` pages are painted in with `threads` processors: 1 paints them all
    // in one, on the calling thread.
    static int partsFor(int pages, int threads);

    ParallelPdf(const ReportDocument& document, std::function<void(QPdfWriter&)> prepare);

    // Every page made, in `parts` parts (2 or more), to `target`. Raises ReportError.
    void paint(int parts, QIODevice& target, const std::atomic<bool>* cancel,
               PageProgress* progress) const;

private:
    const ReportDocument& document_;
    const std::function<void(QPdfWriter&)> prepare_;
};

} // namespace qr
