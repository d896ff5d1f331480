#pragma once

#include "qr/ReportDefinition.h"
#include "qr/RowSink.h"

#include <QDateTime>
#include <QStringList>

#include <memory>

class QPrinter;

namespace qr {

class ReportRenderer;

// A report painted on a printer as its rows arrive, in the report's orientation on the paper the
// user chose. A job that does not reach `end` asks the printer to abort.
class PrintJob : public RowSink {
public:
    PrintJob(ReportDefinition report, QStringList filterEntries, QPrinter& printer,
             QDateTime printedAt = QDateTime::currentDateTime());
    ~PrintJob() override;
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    void begin(const QStringList& fields) override;
    void row(const QVariantList& values) override;
    void end() override;

private:
    QPrinter& printer_;
    std::unique_ptr<ReportRenderer> renderer_;
    bool ended_ = false;
};

} // namespace qr
