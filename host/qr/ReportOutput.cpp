/*
 * Runs a report straight to paper or to a file. Each output builds its own row sink, and runWith
 * drives the run behind a progress dialog and turns its outcome into true, false or an exception.
 * Printing prepares the printer and asks the user before it goes through `paint`. The preview
 * skips this path and opens a window that runs the report itself.
 */
#include "qr/ReportOutput.h"

#include "qr/CsvWriter.h"
#include "qr/FilterHeader.h"
#include "qr/FreedMemory.h"
#include "qr/PdfExport.h"
#include "qr/PrintJob.h"
#include "qr/ReportError.h"
#include "qr/ReportPreview.h"
#include "qr/ReportRenderer.h"
#include "qr/RunProgress.h"
#include "qr/XlsxExport.h"

#include <QPrintDialog>
#include <QPrinter>

namespace qr {

namespace {

bool runWith(const ReportRequest& request, std::unique_ptr<RowSink> sink, QWidget* parent)
{
    ReportRun::Outcome outcome = ReportRun::Outcome::Failed;
    QString failure;
    {
        ReportRun run(request.report, request.dialect, request.connection, request.params);
        // The run takes the sink over, so the end of this block destroys both before freed memory
        // is released.
        run.addSink(std::move(sink));
        outcome = RunProgress::run(run, request.report.title, parent);
        // Copied out while the run still exists, because the exception is thrown only after the
        // block has destroyed it.
        if (outcome == ReportRun::Outcome::Failed)
            failure = run.errorMessage();
    }
    // The run, its thread and its sink are gone.
    ReleaseFreedMemory();
    if (outcome == ReportRun::Outcome::Failed)
        throw ReportError(failure);
    return outcome == ReportRun::Outcome::Succeeded;
}

} // namespace

bool ReportOutput::paint(const ReportRequest& request, QPrinter& printer, QWidget* parent)
{
    return runWith(request,
                   std::make_unique<PrintJob>(request.report,
                                              FilterHeader::entries(request.report, request.params),
                                              printer),
                   parent);
}

bool ReportOutput::preview(const ReportRequest& request, QWidget* parent)
{
    ReportPreview::open(request, parent);
    return true;
}

bool ReportOutput::print(const ReportRequest& request, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    // Before the dialog, so that it opens with the report's orientation already set.
    orient(printer, request.report);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Imprimir: %1").arg(request.report.title));
    // Giving up here returns false before any query has run.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return paint(request, printer, parent);
}

bool ReportOutput::exportPdf(const ReportRequest& request, const QString& path, QWidget* parent)
{
    return runWith(request,
                   std::make_unique<PdfExport>(
                       request.report, FilterHeader::entries(request.report, request.params), path),
                   parent);
}

bool ReportOutput::exportCsv(const ReportRequest& request, const QString& path, QWidget* parent)
{
    // CsvWriter is given no filter entries, unlike the sinks of the other outputs.
    return runWith(request, std::make_unique<CsvWriter>(request.report, path), parent);
}

bool ReportOutput::exportXlsx(const ReportRequest& request, const QString& path, QWidget* parent)
{
    return runWith(request,
                   std::make_unique<XlsxExport>(
                       request.report, FilterHeader::entries(request.report, request.params), path),
                   parent);
}

void ReportOutput::orient(QPrinter& printer, const ReportDefinition& report)
{
    ReportRenderer::preparePage(printer, report.orientation);
}

} // namespace qr
