#pragma once

#include "qr/ReportDefinition.h"
#include "qr/RowSink.h"

#include <QDateTime>
#include <QStringList>

#include <memory>

class QPagedPaintDevice;

namespace qr {

// Paints a report on a paged device (QPdfWriter, QPrinter, a print preview's printer) as its rows
// arrive: every row goes onto the current page at once and a full page is handed to the device,
// so what it holds is the page under way and the running subtotals, whatever the row count.
// The rows must come ordered by the group fields. Each page starts with the title, "Página N",
// the time of printing, the filter block and the column headings.
class ReportRenderer : public RowSink {
public:
    ReportRenderer(ReportDefinition report, QStringList filterEntries, QPagedPaintDevice& device,
                   QDateTime printedAt = QDateTime::currentDateTime());
    ~ReportRenderer() override;
    ReportRenderer(const ReportRenderer&) = delete;
    ReportRenderer& operator=(const ReportRenderer&) = delete;

    // A4 with 10 mm margins in the report's orientation, for a device the report owns (a PDF
    // file); a printer keeps the paper the user chose.
    static void preparePage(QPagedPaintDevice& device, PageOrientation orientation);

    void begin(const QStringList& fields) override;
    void row(const QVariantList& values) override;
    void end() override;

    int pageCount() const;
    qint64 rowCount() const;

private:
    class Painting;

    ReportDefinition report_;
    QStringList filterEntries_;
    QPagedPaintDevice& device_;
    QString printedAt_; // as the page header shows it
    std::unique_ptr<Painting> painting_;
};

} // namespace qr
