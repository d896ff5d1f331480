#pragma once

#include "qr/ReportDefinition.h"
#include "qr/RowSink.h"

#include <QDateTime>
#include <QStringList>

#include <memory>

class QPrinter;

namespace qr {

class ReportRenderer;

// A report painted on a printer as its rows arrive, on the page the printer is set up for (the
// caller sets the report's orientation before the user sees the print or preview dialog). A job
// on a real printer that does not reach `end` asks the printer to abort; a print preview's
// printer keeps the pages made (aborting it frees its pages twice). The printer is the caller's
// and must outlive the job.
class PrintJob : public RowSink {
public:
    enum class Device { Printer, Preview };

    PrintJob(ReportDefinition report, QStringList filterEntries, QPrinter& printer,
             QDateTime printedAt = QDateTime::currentDateTime(), Device device = Device::Printer);
    ~PrintJob() override;
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    void begin(const QStringList& fields) override;
    void row(const QVariantList& values) override;
    void end() override;

private:
    QPrinter& printer_;
    const Device device_;
    std::unique_ptr<ReportRenderer> renderer_;
    bool ended_ = false;
};

} // namespace qr
