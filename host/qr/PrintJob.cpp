/*
 * Passes a report's rows to a renderer that paints them on the caller's printer, and aborts an
 * unfinished print on destruction.
 */
#include "qr/PrintJob.h"

#include "qr/ReportRenderer.h"

#include <QPrinter>

namespace qr {

PrintJob::PrintJob(ReportDefinition report, QStringList filterEntries, QPrinter& printer,
                   QDateTime printedAt, Device device)
    : printer_(printer), device_(device),
      renderer_(std::make_unique<ReportRenderer>(std::move(report), std::move(filterEntries),
                                                 printer_, std::move(printedAt)))
{
}

PrintJob::~PrintJob()
{
    if (renderer_->pageCount() > 0 && !ended_ && device_ == Device::Printer)
        printer_.abort();
}

void PrintJob::begin(const QStringList& fields)
{
    // Both are handed over before begin, so they are in place for its first page.
    renderer_->watchCancel(cancelFlag());
    renderer_->watchPages(pageProgress());
    renderer_->begin(fields);
}

void PrintJob::row(const QVariantList& values)
{
    renderer_->row(values);
}

void PrintJob::end()
{
    renderer_->end();
    // Set last: if the renderer throws, the destructor still aborts.
    ended_ = true;
}

} // namespace qr
