/*
 * Lays a report out row by row and, once the rows have ended, paints the pages into a file that
 * then replaces the target. The calls must come as begin, row, end: begin makes the file that
 * paint and commit work on, and end closes the layout first so that the page total is final before
 * painting.
 */
#include "qr/PdfExport.h"

#include "qr/ParallelPdf.h"
#include "qr/PdfFile.h"
#include "qr/ReportRenderer.h"

#include <QPdfWriter>
#include <QThread>

namespace qr {

namespace {

// Fine enough for print, and the unit every layout measure is rounded to.
constexpr int kPdfResolution = 300;

} // namespace

// report_ is declared before document_, so it copies the definition before document_ moves it
// away; prepare still needs its title and orientation.
PdfExport::PdfExport(ReportDefinition report, QStringList filterEntries, QString targetPath,
                     QDateTime printedAt)
    : report_(report), targetPath_(std::move(targetPath)),
      document_(std::move(report), std::move(filterEntries), std::move(printedAt)),
      paintThreads_(QThread::idealThreadCount())
{
}

PdfExport::~PdfExport() = default;

void PdfExport::begin(const QStringList& fields)
{
    file_ = std::make_unique<PdfFile>(targetPath_);
    document_.begin(fields);
}

void PdfExport::row(const QVariantList& values)
{
    document_.row(values);
    if (PageProgress* pages = pageProgress())
        pages->made.store(document_.pagesMade(), std::memory_order_relaxed);
}

void PdfExport::end()
{
    document_.end();
    if (PageProgress* pages = pageProgress())
        pages->made.store(document_.pagesMade(), std::memory_order_relaxed);
    paint();
    // Set only once paint has returned, so pageCount stays 0 while rows arrive and when painting
    // raises.
    painted_ = true;
    file_->commit(document_.outline().entries());
}

int PdfExport::pageCount() const
{
    return painted_ ? document_.pagesMade() : 0;
}

void PdfExport::prepare(QPdfWriter& writer) const
{
    writer.setResolution(kPdfResolution);
    writer.setTitle(report_.title);
    writer.setCreator(QStringLiteral("KSV"));
    ReportRenderer::preparePage(writer, report_.orientation);
}

void PdfExport::paint()
{
    const int parts = ParallelPdf::partsFor(document_.pagesMade(), paintThreads_);
    if (parts > 1) {
        ParallelPdf(document_, [this](QPdfWriter& writer) {
            prepare(writer);
        }).paint(parts, file_->device(), cancelFlag(), pageProgress());
        return;
    }
    // Local, so the writer is gone before end commits the file.
    QPdfWriter writer(&file_->device());
    prepare(writer);
    document_.paintAll(writer, cancelFlag(), pageProgress());
}

} // namespace qr
