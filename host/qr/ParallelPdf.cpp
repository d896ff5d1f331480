/*
 * Paints a report's pages into several temporary PDF files at once, one thread a part, and joins
 * them in page order into the target. The parts share a painted counter, the caller's cancel flag
 * and a FirstFailure, which keeps the first exception and makes the other parts stop. paint()
 * waits for every thread before it looks at the failure or reads the files.
 */
#include "qr/ParallelPdf.h"

#include "qr/FileWriteError.h"
#include "qr/PdfJoin.h"
#include "qr/ReportDocument.h"
#include "qr/ReportError.h"

#include <QDir>
#include <QMutex>
#include <QMutexLocker>
#include <QPdfWriter>
#include <QScopeGuard>
#include <QTemporaryFile>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <memory>
#include <vector>

namespace qr {

namespace {

// A part's temporary file, which keeps the system's reason for the first write it refused
// (the write is tried on the painting's thread, inside the PDF writer).
class PartFile : public QTemporaryFile {
public:
    PartFile() : QTemporaryFile(QDir::temp().filePath(QStringLiteral("ksv-pdf-parte-XXXXXX"))) {}
    int systemError() const { return systemError_.load(); }
    void flushAll()
    {
        // The flush writes buffered bytes without passing through writeData, so a refusal must be
        // noted here too.
        if (!flush())
            note();
    }

protected:
    qint64 writeData(const char* data, qint64 size) override
    {
        const qint64 written = QTemporaryFile::writeData(data, size);
        if (written < size)
            note();
        return written;
    }

private:
    void note()
    {
        // Zero means no failure in systemError_, so a refusal that left errno unset is kept as
        // EIO.
        const int systemError = errno ? errno : EIO;
        int none = 0;
        // The exchange succeeds only while the value is still 0, so later refusals do not replace
        // the first reason.
        systemError_.compare_exchange_strong(none, systemError);
    }

    std::atomic<int> systemError_ = 0;
};

// One run of pages and its file.
struct Part {
    int first = 0;
    int last = 0;
    std::unique_ptr<PartFile> file;
    bool failed() const { return file->error() != QFileDevice::NoError || file->systemError(); }
};

// The first failure of any part, which stops the others.
class FirstFailure {
public:
    // Out of line: inlined into QThread::create's wrapper, GCC 12 takes the flag's store for an
    // overflow (-Wstringop-overflow, a false warning).
    Q_NEVER_INLINE void record(std::exception_ptr failure)
    {
        const QMutexLocker lock(&mutex_);
        if (!failure_)
            failure_ = std::move(failure);
        stop_ = true;
    }
    const std::atomic<bool>* stop() const { return &stop_; }
    // Takes no lock, so it may be called only once the threads that record have ended.
    void rethrow() const
    {
        if (failure_)
            std::rethrow_exception(failure_);
    }

private:
    QMutex mutex_;
    std::exception_ptr failure_;
    std::atomic<bool> stop_ = false;
};

ReportError writingFailure(const QFileDevice& file, int systemError)
{
    return ReportError(
        QStringLiteral("Não foi possível gravar as páginas do relatório em %1 (%2).")
            .arg(QDir::toNativeSeparators(file.fileName()), FileWriteReason(file, systemError)));
}

// One part, on its own thread: its pages into its file, until they are done or something stops
// them (a cancel, another part's failure, its own file refusing a write).
void paintPart(const ReportDocument& document, const std::function<void(QPdfWriter&)>& prepare,
               Part& part, FirstFailure& failure, std::atomic<int>& painted,
               const std::atomic<bool>* cancel)
{
    // The part's own file is asked too, because a write refused inside the PDF writer is noted
    // there and raises nothing by itself.
    const std::function<bool()> stop = [&] {
        return (cancel && cancel->load()) || failure.stop()->load() || part.failed();
    };
    // An exception leaving the thread's function would end the program, so it is carried to the
    // calling thread instead.
    std::exception_ptr failed;
    try {
        QPdfWriter writer(part.file.get());
        prepare(writer);
        document.paintPages(part.first, part.last, writer, stop, &painted);
        part.file->flushAll();
    } catch (...) {
        failed = std::current_exception();
    }
    // The file's refusal replaces whatever was caught, so the message gives the path and the
    // system's reason.
    if (part.failed())
        failed = std::make_exception_ptr(writingFailure(*part.file, part.file->systemError()));
    if (failed)
        failure.record(failed);
}

} // namespace

int ParallelPdf::partsFor(int pages, int threads)
{
    const int most = std::clamp(threads, 1, kMostThreads);
    // Fewer pages than kLeastPagesPerPart divide to 0, which the clamp raises to one part.
    return std::clamp(pages / kLeastPagesPerPart, 1, most);
}

ParallelPdf::ParallelPdf(const ReportDocument& document, std::function<void(QPdfWriter&)> prepare)
    : document_(document), prepare_(std::move(prepare))
{
}

void ParallelPdf::paint(int parts, QIODevice& target, const std::atomic<bool>* cancel,
                        PageProgress* progress) const
{
    // Read once, so the progress total and the division into runs agree even if the document's
    // count grows.
    const int pages = document_.pagesMade();
    if (progress) {
        progress->painted.store(0, std::memory_order_relaxed);
        progress->toPaint.store(pages, std::memory_order_relaxed);
    }
    std::atomic<int> ignored = 0;
    std::atomic<int>& painted = progress ? progress->painted : ignored;

    // Sized once and never grown: the threads hold references to its elements.
    std::vector<Part> runs(static_cast<size_t>(parts));
    for (int k = 0; k < parts; ++k) {
        Part& run = runs[static_cast<size_t>(k)];
        // Each run starts right after the one before: 10 pages in 3 parts give 1 to 3, 4 to 6 and
        // 7 to 10. The product is taken in 64 bits so it cannot overflow an int.
        run.first = 1 + static_cast<int>(qint64(k) * pages / parts);
        run.last = static_cast<int>(qint64(k + 1) * pages / parts);
        run.file = std::make_unique<PartFile>();
        if (!run.file->open())
            throw writingFailure(*run.file, errno);
    }

    FirstFailure failure;
    std::vector<std::unique_ptr<QThread>> threads;
    // Covers an exception while threads are being started: those already running use runs, failure
    // and painted, which must outlive them. Declared after these and after threads, the guard runs
    // before any of them is destroyed.
    const auto waitForEvery = qScopeGuard([&threads] {
        for (const auto& thread : threads)
            thread->wait();
    });
    for (Part& run : runs) {
        threads.emplace_back(QThread::create([this, &run, &failure, &painted, cancel] {
            paintPart(document_, prepare_, run, failure, painted, cancel);
        }));
        threads.back()->setObjectName(QStringLiteral("ksv-pdf-paint"));
        threads.back()->start();
    }
    for (const auto& thread : threads)
        thread->wait();
    // Nothing has been written to the target yet when a part's failure is raised here.
    failure.rethrow();

    QStringList paths;
    for (const Part& run : runs)
        paths << run.file->fileName();
    // The order of the paths is the order of the pages. runs still owns the temporary files, which
    // are removed only after the join.
    PdfJoin(paths).writeTo(target);
}

} // namespace qr
