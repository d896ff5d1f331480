#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <vector>

class QThread;

namespace qr {

class PageTextIndex;
class ReportDocument;

// Counts a text's occurrences on every page of a document, on a thread of its own, while the
// window goes on: from the page the reader is on to the last page made, then from the first,
// then each page made after that as it comes (pagesMade). The counts come back in batches on
// the finder's thread; the first page with an occurrence is told at once (firstHit). The pages'
// texts are what they draw (ReportDocument::pageTexts), compared as the lookups compare.
//
// From the start the finder keeps the pages' texts folded in an index on disk (PageTextIndex,
// in `indexFolder`), as the pages are made: a find reads the pages the index holds from it, and
// lays out again from the spool only those it does not hold yet (or cannot: a text sought with a
// line break in it), so an occurrence thousands of pages away is found in milliseconds.
//
// The finder shares the document with its threads, which it stops and waits for when a new text
// is sought, when it stops, and when it goes.
class PageFinder : public QObject {
    Q_OBJECT

public:
    explicit PageFinder(std::shared_ptr<const ReportDocument> document, QObject* parent = nullptr);
    PageFinder(std::shared_ptr<const ReportDocument> document, const QString& indexFolder,
               QObject* parent = nullptr);
    ~PageFinder() override;

    // Seeks `text` over the pages made, from page `from` on; an empty text seeks nothing.
    void find(const QString& text, int from, int pagesMade);
    // Forgets the text sought.
    void stop();
    // The document has `pages` pages made: those not counted yet are counted too.
    void pagesMade(int pages);

    // The sought text, folded; empty when nothing is sought.
    const QString& folded() const { return folded_; }
    bool isActive() const { return !folded_.isEmpty(); }
    // Some page made is not counted yet.
    bool isCounting() const;
    qint64 total() const { return total_; }
    // The occurrences on `page`; -1 when it is not counted yet.
    int hitsOn(int page) const;
    // The nearest counted page with an occurrence after `page` (before it, when not `forward`),
    // going round past the last page to the first; 0 when there is none.
    int nextPageWithHits(int page, bool forward) const;
    // The pages the index holds so far (1 to this), of those made.
    int pagesIndexed() const;
    // Why counting stopped before the end, when it did.
    const QString& failure() const { return failure_; }

signals:
    void firstHit(int page);
    // Counts came in, or counting ended.
    void counted();

private:
    struct Count {
        int page;
        int hits;
    };
    void startPass(std::vector<int> pages);
    void stopPass();
    void take(quint64 generation, const std::vector<Count>& counts);
    void passEnded(quint64 generation, const QString& failure);

    std::shared_ptr<const ReportDocument> document_;
    std::unique_ptr<PageTextIndex> index_;
    QString folded_;
    std::vector<int> hits_; // by page, -1 while not counted
    int made_ = 0;
    int queuedUpTo_ = 0; // the pages up to here have gone to a pass
    qint64 total_ = 0;
    bool toldFirst_ = false;
    QString failure_;
    quint64 generation_ = 0;
    std::unique_ptr<QThread> pass_;
    std::shared_ptr<std::atomic<bool>> stopping_;
};

} // namespace qr
