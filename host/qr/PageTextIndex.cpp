#include "qr/PageTextIndex.h"

#include "qr/PageComposer.h"
#include "qr/ReportDocument.h"

#include "rtl/Exception.h"
#include "rtl/TextFolding.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>
#include <cstring>

namespace qr {

namespace {

// What apart the texts of a record: no occurrence of a text without it goes across it.
constexpr char kApart = '\n';
// A page's record starts with whether the index holds its texts.
constexpr char kHeld = 'y';
constexpr char kNotHeld = 'n';
// How long records gather before they reach the file and the finds.
constexpr qint64 kPublishMs = 50;
// How much of the file a count reads at once.
constexpr qint64 kBlock = 4 * 1024 * 1024;

bool isWholeUtf16(const QString& text)
{
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text.at(at);
        if (c.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate())
            ++at;
        else if (c.isSurrogate())
            return false;
    }
    return true;
}

// The text folded in UTF-8, as records keep it; false when the folding is not whole UTF-16.
bool appendFolded(QByteArray& record, const QString& text)
{
    const QString folded = rtl::FoldedForComparison(text);
    if (!isWholeUtf16(folded))
        return false;
    record += folded.toUtf8();
    return true;
}

int occurrences(const char* data, std::size_t size, const QByteArray& sought)
{
    int hits = 0;
    const auto length = static_cast<std::size_t>(sought.size());
    const char* at = data;
    const char* const end = data + size;
    while (static_cast<std::size_t>(end - at) >= length) {
        const void* found =
            memmem(at, static_cast<std::size_t>(end - at), sought.constData(), length);
        if (!found)
            break;
        ++hits;
        at = static_cast<const char*>(found) + length;
    }
    return hits;
}

// The page total a page's number shows now, as the document paints it.
int shownTotal(const ReportDocument& document)
{
    return document.isWhole() ? document.pagesMade() : 0;
}

} // namespace

PageTextIndex::PageTextIndex(std::shared_ptr<const ReportDocument> document, const QString& folder)
    : document_(std::move(document)),
      file_(QDir(folder).filePath(QStringLiteral("ksv-procura-XXXXXX")))
{
    thread_.reset(QThread::create([this] { index(); }));
    thread_->start(QThread::LowPriority);
}

PageTextIndex::~PageTextIndex()
{
    {
        const QMutexLocker lock(&mutex_);
        stopping_.store(true);
        more_.wakeAll();
    }
    thread_->wait();
}

void PageTextIndex::pagesMade(int pages)
{
    const QMutexLocker lock(&mutex_);
    if (pages <= made_)
        return;
    made_ = pages;
    more_.wakeAll();
}

int PageTextIndex::indexed() const
{
    const QMutexLocker lock(&mutex_);
    return static_cast<int>(places_.size()) - 1;
}

bool PageTextIndex::hasStopped() const
{
    return stopped_.load();
}

QByteArray PageTextIndex::searchable(const QString& folded)
{
    if (folded.isEmpty() || folded.contains(QLatin1Char(kApart)) || !isWholeUtf16(folded))
        return {};
    return folded.toUtf8();
}

// The pages in turn, read from the spool in one pass as far as they are made, their records
// published every kPublishMs; it stops for good where the file fails.
void PageTextIndex::index()
{
    if (!file_.open()) {
        stopped_.store(true);
        return;
    }
    {
        const QMutexLocker lock(&mutex_);
        path_ = file_.fileName();
    }
    QElapsedTimer sincePublished;
    sincePublished.start();
    for (int made = waitForPages(); made > 0; made = waitForPages()) {
        const int first = indexed() + static_cast<int>(pending_.size()) + 1;
        bool written = true;
        int next = first;
        try {
            document_->readTexts(first, made, [&](int page, std::vector<PageText>&& texts) {
                if (stopping_.load())
                    return false;
                // Records go by their place: a page out of turn would misplace every one after.
                written = page == next++ && keep(page, texts);
                if (written && sincePublished.elapsed() >= kPublishMs) {
                    written = publish();
                    sincePublished.restart();
                }
                return written;
            });
        } catch (const rtl::Exception&) {
            written = false;
        }
        // No page read where some were made: the document cannot give them (none would come).
        if (!written || next == first || !publish()) {
            stopped_.store(true);
            return;
        }
    }
}

int PageTextIndex::waitForPages()
{
    QMutexLocker lock(&mutex_);
    const auto kept = [this] {
        return static_cast<int>(places_.size()) - 1 + static_cast<int>(pending_.size());
    };
    while (!stopping_.load() && made_ <= kept())
        more_.wait(&mutex_);
    return stopping_.load() ? 0 : made_;
}

bool PageTextIndex::keep(int page, const std::vector<PageText>& texts)
{
    QByteArray record(1, kHeld);
    // The page's number, first, is left out: it is compared as it shows at the time of a find.
    const bool numbered =
        !texts.empty() &&
        (texts.front().text == PageComposer::pageNumberText(page, 0) ||
         texts.front().text == PageComposer::pageNumberText(page, shownTotal(*document_)));
    bool held = numbered;
    for (std::size_t at = 1; held && at < texts.size(); ++at) {
        if (at > 1)
            record += kApart;
        held = appendFolded(record, texts[at].text);
    }
    if (!held)
        record = QByteArray(1, kNotHeld);
    if (file_.write(record) != record.size())
        return false;
    pending_.push_back(file_.pos());
    return true;
}

bool PageTextIndex::publish()
{
    if (!file_.flush())
        return false;
    const QMutexLocker lock(&mutex_);
    places_.insert(places_.end(), pending_.begin(), pending_.end());
    pending_.clear();
    return true;
}

int PageTextIndex::count(int first, int last, const QByteArray& sought,
                         const CountTaker& take) const
{
    std::vector<qint64> places;
    QString path;
    {
        const QMutexLocker lock(&mutex_);
        last = std::min(last, static_cast<int>(places_.size()) - 1);
        if (first < 1 || first > last || sought.isEmpty())
            return first - 1;
        places.assign(places_.begin() + first - 1, places_.begin() + last + 1);
        path = path_;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return first - 1;
    const int total = shownTotal(*document_);
    QByteArray block;
    qint64 blockStart = 0;
    for (int page = first; page <= last; ++page) {
        const qint64 start = places[static_cast<std::size_t>(page - first)];
        const qint64 end = places[static_cast<std::size_t>(page - first + 1)];
        if (start < blockStart || end > blockStart + block.size()) {
            blockStart = start;
            const qint64 size = std::min(places.back() - start, std::max(end - start, kBlock));
            if (!file.seek(start))
                return page - 1;
            block = file.read(size);
            if (block.size() != size)
                return page - 1;
        }
        const char* record = block.constData() + (start - blockStart);
        int hits = -1;
        if (record[0] == kHeld) {
            hits = occurrences(record + 1, static_cast<std::size_t>(end - start - 1), sought);
            const QByteArray number =
                rtl::FoldedForComparison(PageComposer::pageNumberText(page, total)).toUtf8();
            hits +=
                occurrences(number.constData(), static_cast<std::size_t>(number.size()), sought);
        }
        if (!take(page, hits))
            return page;
    }
    return last;
}

} // namespace qr
