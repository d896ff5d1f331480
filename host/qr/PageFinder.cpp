/*
 * Counts a text's occurrences page by page on a worker thread and keeps the counts for the
 * finder's callers. find() starts a pass over the pages made so far; its batches come back as
 * queued calls that take() enters into hits_, and passEnded() starts another pass for pages made
 * meanwhile. The search state changes only on the finder's side, while the worker holds copies,
 * the shared document and a plain pointer to the finder's index. A generation number tells the
 * calls of the present search from those of an earlier one.
 */
#include "qr/PageFinder.h"

#include "qr/PageTextIndex.h"
#include "qr/ReportDocument.h"
#include "qr/TextMatches.h"

#include "rtl/Exception.h"
#include "rtl/TextFolding.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>

namespace qr {

namespace {

// How long counts gather on the pass's thread before they go to the finder.
constexpr qint64 kBatchMs = 50;
// How many pages the index does not hold yet are laid out before it is asked again.
constexpr int kUnheldRun = 64;

std::vector<int> pageRange(int first, int last)
{
    std::vector<int> pages;
    for (int page = first; page <= last; ++page)
        pages.push_back(page);
    return pages;
}

} // namespace

PageFinder::PageFinder(std::shared_ptr<const ReportDocument> document, QObject* parent)
    : PageFinder(std::move(document), QDir::tempPath(), parent)
{
}

PageFinder::PageFinder(std::shared_ptr<const ReportDocument> document, const QString& indexFolder,
                       QObject* parent)
    : QObject(parent), document_(std::move(document)),
      index_(std::make_unique<PageTextIndex>(document_, indexFolder))
{
}

PageFinder::~PageFinder()
{
    // The worker uses this object and its index, so it must have ended before the members are
    // destroyed.
    stopPass();
}

void PageFinder::find(const QString& text, int from, int pagesMade)
{
    stop();
    folded_ = rtl::FoldedForComparison(text);
    made_ = pagesMade;
    index_->pagesMade(pagesMade);
    // No pass starts without a text or a page, but counted() still goes out, the earlier counts
    // being cleared.
    if (folded_.isEmpty() || made_ < 1) {
        emit counted();
        return;
    }
    // -1 marks a page not counted yet, 0 a page counted without an occurrence.
    hits_.assign(static_cast<std::size_t>(made_), -1);
    queuedUpTo_ = made_;
    const int start = std::clamp(from, 1, made_);
    // From page 7 of 10 the order is 7 to 10, then 1 to 6, so the nearest pages onward are counted
    // first.
    std::vector<int> pages = pageRange(start, made_);
    const std::vector<int> before = pageRange(1, start - 1);
    pages.insert(pages.end(), before.begin(), before.end());
    startPass(std::move(pages));
}

void PageFinder::stop()
{
    stopPass();
    // The worker has ended, but its batches may still wait in the event queue; the new number
    // makes take() and passEnded() ignore them.
    ++generation_;
    folded_.clear();
    hits_.clear();
    made_ = 0;
    queuedUpTo_ = 0;
    total_ = 0;
    toldFirst_ = false;
    failure_.clear();
}

void PageFinder::pagesMade(int pages)
{
    index_->pagesMade(pages);
    if (pages <= made_)
        return;
    made_ = pages;
    if (!isActive())
        return;
    hits_.resize(static_cast<std::size_t>(made_), -1);
    // While a pass runs, new pages wait for passEnded() to queue them; after a failure no further
    // pass starts.
    if (!pass_ && failure_.isEmpty()) {
        startPass(pageRange(queuedUpTo_ + 1, made_));
        queuedUpTo_ = made_;
    }
}

bool PageFinder::isCounting() const
{
    // A failed pass can leave pages at -1 for good, so the failure is tested as well.
    return isActive() && failure_.isEmpty() &&
           std::find(hits_.begin(), hits_.end(), -1) != hits_.end();
}

int PageFinder::pagesIndexed() const
{
    return index_->indexed();
}

int PageFinder::hitsOn(int page) const
{
    if (page < 1 || page > static_cast<int>(hits_.size()))
        return -1;
    return hits_[static_cast<std::size_t>(page - 1)];
}

int PageFinder::nextPageWithHits(int page, bool forward) const
{
    const int pages = static_cast<int>(hits_.size());
    // The last step comes back to the given page, which is found again when it alone has hits.
    // Going back from page 1 of 5, the index is -1, which the added count and second remainder
    // turn into 4, page 5.
    for (int step = 1; step <= pages; ++step) {
        const int at =
            forward ? (page - 1 + step) % pages : ((page - 1 - step) % pages + pages) % pages;
        if (hits_[static_cast<std::size_t>(at)] > 0)
            return at + 1;
    }
    return 0;
}

// The pass reads its pages in turn and sends their counts back every kBatchMs, and at once for
// the first page with an occurrence; a stop is seen between two pages. Each run of pages in a
// row is read from the index as far as it holds them, the rest laid out from the spool in one
// pass a few pages at a time, the index asked again in between.
void PageFinder::startPass(std::vector<int> pages)
{
    const quint64 generation = generation_;
    auto stopping = std::make_shared<std::atomic<bool>>(false);
    stopping_ = stopping;
    pass_.reset(QThread::create([this, document = document_, index = index_.get(), folded = folded_,
                                 pages = std::move(pages), stopping, generation] {
        std::vector<Count> batch;
        QElapsedTimer sinceSent;
        sinceSent.start();
        bool found = false;
        const auto send = [&] {
            // The batch is copied into the queued call, which runs on the finder's thread, so it
            // can be cleared at once.
            QMetaObject::invokeMethod(
                this, [this, generation, batch] { take(generation, batch); }, Qt::QueuedConnection);
            batch.clear();
            sinceSent.restart();
        };
        const auto note = [&](int page, int hits) {
            batch.push_back({page, hits});
            if ((hits > 0 && !found) || sinceSent.elapsed() >= kBatchMs)
                send();
            found = found || hits > 0;
        };
        const auto take = [&](int page, std::vector<PageText>&& texts) {
            if (stopping->load())
                return false;
            note(page, CountMatches(texts, folded));
            return true;
        };
        QByteArray sought = PageTextIndex::searchable(folded);
        const auto fromIndex = [&](int page, int hits) {
            if (stopping->load())
                return false;
            // A negative count from the index is settled by reading that page's texts.
            if (hits < 0)
                document->readTexts(page, page, take);
            else
                note(page, hits);
            return true;
        };
        QString failure;
        try {
            for (std::size_t at = 0; at < pages.size() && !stopping->load();) {
                std::size_t end = at + 1;
                while (end < pages.size() && pages[end] == pages[end - 1] + 1)
                    ++end;
                for (int first = pages[at]; first <= pages[end - 1] && !stopping->load();) {
                    // Asked again on each turn, as the index may have grown. An empty sought gives
                    // 0, which sends the whole run to the spool.
                    const int held =
                        sought.isEmpty() ? 0 : std::min(index->indexed(), pages[end - 1]);
                    if (first <= held) {
                        const int told = index->count(first, held, sought, fromIndex);
                        if (told < held)
                            sought.clear(); // the index could not be read: the spool from here
                        first = told + 1;
                        continue;
                    }
                    // With nothing held, pages 1 to 150 are read as 1 to 64, 65 to 128 and 129 to
                    // 150.
                    const int last = std::min(pages[end - 1], first + kUnheldRun - 1);
                    document->readTexts(first, last, take);
                    first = last + 1;
                }
                at = end;
            }
        } catch (const rtl::Exception& error) {
            failure = error.message();
        }
        if (stopping->load())
            return;
        // The remaining counts are posted before the end, and Qt delivers queued calls to one
        // object in order, so passEnded() finds them entered.
        send();
        QMetaObject::invokeMethod(
            this, [this, generation, failure] { passEnded(generation, failure); },
            Qt::QueuedConnection);
    }));
    pass_->start();
}

void PageFinder::stopPass()
{
    if (!pass_)
        return;
    // The flag must be set before the wait, which would otherwise last until the pass had read all
    // its pages.
    stopping_->store(true);
    pass_->wait();
    pass_.reset();
}

void PageFinder::take(quint64 generation, const std::vector<Count>& counts)
{
    // A matching number also means that hits_ has a place for each page counted, as it only grows
    // during a search.
    if (generation != generation_)
        return;
    int first = 0;
    for (const Count& count : counts) {
        hits_[static_cast<std::size_t>(count.page - 1)] = count.hits;
        total_ += count.hits;
        // The first in the order of the pass, not the lowest number: after a start at page 7, page
        // 8 may come before page 2.
        if (count.hits > 0 && first == 0)
            first = count.page;
    }
    if (first > 0 && !toldFirst_) {
        toldFirst_ = true;
        emit firstHit(first);
    }
    emit counted();
}

void PageFinder::passEnded(quint64 generation, const QString& failure)
{
    if (generation != generation_)
        return;
    if (pass_) {
        // This call was posted from the worker, which may still be returning; its thread object
        // can be deleted only once it has finished.
        pass_->wait();
        pass_.reset();
    }
    failure_ = failure;
    if (failure_.isEmpty() && queuedUpTo_ < made_) {
        // If 10 pages were queued and 14 are made by now, the next pass takes 11 to 14.
        startPass(pageRange(queuedUpTo_ + 1, made_));
        queuedUpTo_ = made_;
    }
    emit counted();
}

} // namespace qr
