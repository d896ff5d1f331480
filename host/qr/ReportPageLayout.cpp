/*
 * Works out the geometry of a page once, in the constructor, so that cell and spanBefore only look
 * up places and take off the padding. Both ways in, a device's own size or the shared A4 page, end
 * in the private constructor, which measures the fonts at the given device's resolution and fits
 * the columns to the width.
 */
#include "qr/ReportPageLayout.h"

#include <QImage>
#include <QPaintDevice>

#include <algorithm>

namespace qr {

namespace {

constexpr qreal kMmPerInch = 25.4;
constexpr qreal kCellPaddingMm = 1.0;
constexpr qreal kLineSpacing = 1.25;

QFont reportFont(qreal pointSize, bool bold)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

} // namespace

ReportPageLayout::ReportPageLayout(const ReportDefinition& report, QPaintDevice& device)
    : ReportPageLayout(report, device, QSizeF(device.width(), device.height()))
{
}

ReportPageLayout ReportPageLayout::shared(const ReportDefinition& report)
{
    constexpr qreal kA4WidthMm = 210.0;
    constexpr qreal kA4HeightMm = 297.0;
    const bool landscape = report.orientation == PageOrientation::Landscape;
    // Landscape swaps the sides: 297 - 20 = 277 mm across and 210 - 20 = 190 mm down.
    const qreal across = (landscape ? kA4HeightMm : kA4WidthMm) - 2 * kMarginMm;
    const qreal down = (landscape ? kA4WidthMm : kA4HeightMm) - 2 * kMarginMm;
    const qreal dotsPerMm = kDotsPerInch / kMmPerInch;
    // Only its resolution counts: the fonts are measured at it.
    QImage metrics(1, 1, QImage::Format_Mono);
    // QImage takes whole dots per metre: 300 / 25.4 * 1000 gives 11811, which reads back as 300
    // dpi.
    const int dotsPerMetre = qRound(dotsPerMm * 1000.0);
    metrics.setDotsPerMeterX(dotsPerMetre);
    metrics.setDotsPerMeterY(dotsPerMetre);
    return ReportPageLayout(report, metrics, QSizeF(across * dotsPerMm, down * dotsPerMm));
}

ReportPageLayout::ReportPageLayout(const ReportDefinition& report, QPaintDevice& device,
                                   QSizeF size)
    : dotsPerMm_(device.logicalDpiX() / kMmPerInch), width_(size.width()), height_(size.height())
{
    // The order must follow Face, whose values index this list.
    for (const QFont& font :
         {reportFont(12.0, true), reportFont(8.0, false), reportFont(8.0, true)})
        faces_.append({font, QFontMetricsF(font, &device)});
    qreal wanted = 0.0;
    for (const ReportColumn& column : report.columns)
        wanted += mm(column.widthMm);
    // Columns are shrunk, not stretched: 100 and 140 mm on a 190 mm page scale by 190 / 240, to
    // about 79.2 and 110.8 mm.
    const qreal scale = wanted > width_ ? width_ / wanted : 1.0;
    qreal left = 0.0;
    for (const ReportColumn& column : report.columns) {
        lefts_ << left;
        widths_ << mm(column.widthMm) * scale;
        left += widths_.constLast();
    }
    titleLine_ = metrics(Face::Title).height() * kLineSpacing;
    bodyLine_ = metrics(Face::Body).height() * kLineSpacing;
}

QRectF ReportPageLayout::cell(qsizetype column, qreal top, qreal lineHeight) const
{
    const qreal padding = mm(kCellPaddingMm);
    // A column narrower than its two paddings gets an empty box instead of a negative width.
    return {lefts_[column] + padding, top, std::max<qreal>(0.0, widths_[column] - 2 * padding),
            lineHeight};
}

QRectF ReportPageLayout::spanBefore(qsizetype column, qreal top, qreal lineHeight) const
{
    const qreal padding = mm(kCellPaddingMm);
    const qreal right = column > 0 ? lefts_[column] : width_;
    return {padding, top, std::max<qreal>(0.0, right - 2 * padding), lineHeight};
}

} // namespace qr
