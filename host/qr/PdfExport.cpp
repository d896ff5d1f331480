#include "qr/PdfExport.h"

#include "qr/PdfFile.h"
#include "qr/ReportRenderer.h"

#include <QPdfWriter>

namespace qr {

namespace {

// Fine enough for print, and the unit every layout measure is rounded to.
constexpr int kPdfResolution = 300;

} // namespace

PdfExport::PdfExport(ReportDefinition report, QStringList filterEntries, QString targetPath,
                     QDateTime printedAt)
    : report_(std::move(report)), filterEntries_(std::move(filterEntries)),
      printedAt_(std::move(printedAt)), targetPath_(std::move(targetPath))
{
}

PdfExport::~PdfExport() = default;

void PdfExport::begin(const QStringList& fields)
{
    file_ = std::make_unique<PdfFile>(targetPath_);
    writer_ = std::make_unique<QPdfWriter>(&file_->device());
    writer_->setResolution(kPdfResolution);
    writer_->setTitle(report_.title);
    writer_->setCreator(QStringLiteral("KSV"));
    ReportRenderer::preparePage(*writer_, report_.orientation);
    renderer_ = std::make_unique<ReportRenderer>(report_, filterEntries_, *writer_, printedAt_);
    renderer_->watchCancel(cancelFlag());
    renderer_->watchPages(pageProgress());
    renderer_->begin(fields);
}

void PdfExport::row(const QVariantList& values)
{
    renderer_->row(values);
}

void PdfExport::end()
{
    renderer_->end();
    file_->commit(renderer_->outline().entries());
}

int PdfExport::pageCount() const
{
    return renderer_ ? renderer_->pageCount() : 0;
}

} // namespace qr
