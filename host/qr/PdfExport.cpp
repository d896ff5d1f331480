#include "qr/PdfExport.h"

#include "qr/FileWriteError.h"
#include "qr/ReportError.h"
#include "qr/ReportRenderer.h"

#include <QDir>
#include <QPdfWriter>

#include <cerrno>

namespace qr {

namespace {

// Fine enough for print, and the unit every layout measure is rounded to.
constexpr int kPdfResolution = 300;

} // namespace

PdfExport::PdfExport(ReportDefinition report, QStringList filterEntries, QString targetPath,
                     QDateTime printedAt)
    : report_(std::move(report)), filterEntries_(std::move(filterEntries)),
      printedAt_(std::move(printedAt)), file_(std::move(targetPath))
{
}

PdfExport::~PdfExport() = default;

void PdfExport::begin(const QStringList& fields)
{
    if (!file_.open(QIODevice::WriteOnly))
        fail();
    writer_ = std::make_unique<QPdfWriter>(&file_);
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
    if (file_.error() != QFileDevice::NoError || !file_.commit())
        fail();
}

int PdfExport::pageCount() const
{
    return renderer_ ? renderer_->pageCount() : 0;
}

void PdfExport::fail() const
{
    const int systemError = errno;
    throw ReportError(
        QStringLiteral("Não foi possível gravar o arquivo %1 (%2).")
            .arg(QDir::toNativeSeparators(file_.fileName()), FileWriteReason(file_, systemError)));
}

} // namespace qr
