#pragma once

#include "qr/ReportDefinition.h"
#include "qr/ReportDocument.h"
#include "qr/RowSink.h"

#include <QDateTime>
#include <QStringList>

class QPagedPaintDevice;

namespace qr {

// Paints a report on a paged device (QPdfWriter, QPrinter): the rows are laid out as they arrive
// and kept in a spool (ReportDocument), and once the last has come every page is painted, so
// each carries "Página X de Y" with the true Y. Memory holds the page under way and the page
// index, whatever the row count. The pages are the shared layout's (A4 in the report's
// orientation, 10 mm margins), the same on every device. The device is the caller's and must
// outlive the renderer.
class ReportRenderer : public RowSink {
public:
    ReportRenderer(ReportDefinition report, QStringList filterEntries, QPagedPaintDevice& device,
                   QDateTime printedAt = QDateTime::currentDateTime());
    ~ReportRenderer() override;
    ReportRenderer(const ReportRenderer&) = delete;
    ReportRenderer& operator=(const ReportRenderer&) = delete;

    // A4 with 10 mm margins in the report's orientation: the page every output lays out.
    static void preparePage(QPagedPaintDevice& device, PageOrientation orientation);

    void begin(const QStringList& fields) override;
    void row(const QVariantList& values) override;
    void end() override;

    int pageCount() const;
    qint64 rowCount() const;
    const ReportOutline& outline() const { return document_.outline(); }

private:
    ReportDocument document_;
    QPagedPaintDevice& device_;
    bool painted_ = false;
};

} // namespace qr
