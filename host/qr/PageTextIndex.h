#pragma once

#include "qr/PageText.h"

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QTemporaryFile>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QThread;

namespace qr {

class ReportDocument;

// A document's pages' texts folded as a find compares them (rtl::FoldedForComparison), kept in a
// temporary file of its own beside the spool, so that a find reads a few bytes a page where it
// would lay each page out again. A thread of its own reads the pages in order as they are made
// (pagesMade) and writes a record for each: its texts folded, in UTF-8, apart by line breaks,
// but for the page's number ("Página 3 de …"), which changes once the run is whole and is
// compared as the page shows it at the time of the find. Memory holds one place in the file a
// page (8 bytes).
//
// A page whose texts cannot be kept so (a folding that is not whole UTF-16, a first text that
// is not the page's number) is kept as one the index does not hold. When the file cannot be
// made, written or read, the index stops where it was: whatever it does not hold a find reads
// from the spool. The file goes with the index; the index stops its thread and waits for it
// when it goes.
class PageTextIndex {
public:
    PageTextIndex(std::shared_ptr<const ReportDocument> document, const QString& folder);
    ~PageTextIndex();
    PageTextIndex(const PageTextIndex&) = delete;
    PageTextIndex& operator=(const PageTextIndex&) = delete;

    // Any thread. The document has `pages` pages made: those not kept yet are read.
    void pagesMade(int pages);
    // Pages 1 to indexed() are in the file.
    int indexed() const;
    // The file could not be made or written: no page past indexed() comes.
    bool hasStopped() const;

    // The folded text sought as the records hold it; empty when they cannot tell its
    // occurrences (it holds a line break, or is not whole UTF-16).
    static QByteArray searchable(const QString& folded);
    // The occurrences of `sought` (from searchable) on pages `first` to `last` (at most
    // indexed()), in order, each page's to `take` (-1 for a page the index does not hold) until
    // it returns false. The last page told: before `last` when the file could not be read.
    using CountTaker = std::function<bool(int page, int hits)>;
    int count(int first, int last, const QByteArray& sought, const CountTaker& take) const;

private:
    void index();
    // The pages made past those kept, once there are some; 0 when the index goes.
    int waitForPages();
    bool keep(int page, const std::vector<PageText>& texts);
    bool publish();

    const std::shared_ptr<const ReportDocument> document_;
    QTemporaryFile file_;
    QString path_;
    std::vector<qint64> pending_; // ends of the records written, not flushed
    mutable QMutex mutex_;
    QWaitCondition more_;
    int made_ = 0;
    std::atomic<bool> stopping_ = false;
    std::atomic<bool> stopped_ = false;
    std::vector<qint64> places_{0}; // of each page's record and past the last, written
    std::unique_ptr<QThread> thread_;
};

} // namespace qr
