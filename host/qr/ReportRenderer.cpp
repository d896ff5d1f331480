/*
 * Feeds a report's rows into a spooled document and paints them on the caller's paged device.
 * Calls come as begin, row for each record, then end, which does all the painting; row only lays
 * out and updates the page count for whoever watches.
 */
#include "qr/ReportRenderer.h"

#include "qr/ReportPageLayout.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>

namespace qr {

ReportRenderer::ReportRenderer(ReportDefinition report, QStringList filterEntries,
                               QPagedPaintDevice& device, QDateTime printedAt)
    : document_(std::move(report), std::move(filterEntries), std::move(printedAt)), device_(device)
{
}

ReportRenderer::~ReportRenderer() = default;

void ReportRenderer::preparePage(QPagedPaintDevice& device, PageOrientation orientation)
{
    constexpr qreal margin = ReportPageLayout::kMarginMm;
    device.setPageLayout(QPageLayout(
        QPageSize(QPageSize::A4),
        orientation == PageOrientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF(margin, margin, margin, margin), QPageLayout::Millimeter));
}

void ReportRenderer::begin(const QStringList& fields)
{
    document_.begin(fields);
}

void ReportRenderer::row(const QVariantList& values)
{
    document_.row(values);
    // Null when nobody watches the pages. Relaxed order is enough, as the count is only shown and
    // guards no other data.
    if (PageProgress* pages = pageProgress())
        pages->made.store(document_.pagesMade(), std::memory_order_relaxed);
}

void ReportRenderer::end()
{
    document_.end();
    // Set before the painting, so pageCount gives the laid-out total even if paintAll is cut
    // short.
    painted_ = true;
    if (PageProgress* pages = pageProgress())
        pages->made.store(document_.pagesMade(), std::memory_order_relaxed);
    document_.paintAll(device_, cancelFlag(), pageProgress());
}

int ReportRenderer::pageCount() const
{
    return painted_ ? document_.pagesMade() : 0;
}

qint64 ReportRenderer::rowCount() const
{
    return document_.rowCount();
}

} // namespace qr
