/*
 * Draws a bar chart of categories and series into a box on a painter, in the report layout's
 * units. The drawing runs from heading and legend to the axis, then category by category through
 * bars, amounts and labels. The heights around the plot are set aside first and the plot takes
 * what is left, so the measuring and the drawing methods must agree on fonts and gaps. Text is
 * measured against a private image at the layout's resolution, while the same font is rescaled for
 * the painter's device. Bar heights are computed in double, but the printed amounts are formatted
 * from the Amount itself.
 */
#include "qr/BarChartPainter.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace qr {

namespace {

constexpr qreal kGapMm = 3.0;
constexpr qreal kSwatchMm = 3.0;
constexpr qreal kLegendSpacingMm = 8.0;
constexpr qreal kTickMm = 1.5;
constexpr qreal kGridMm = 0.1;
constexpr qreal kAxisMm = 0.25;
constexpr qreal kMaxBarMm = 12.0;
constexpr qreal kBarShare = 0.8; // of a category's width, the rest parts one from the next
constexpr int kMinimumSlots = 3; // one company alone is not one bar as wide as the page
// Both the room reserved under the plot in paint() and the loop in drawCategoryLabels() follow
// this value, so the name lines cannot outgrow their space.
constexpr int kNameLines = 2;

// Font metrics depend on the resolution of the device they are taken for, so this one-pixel image
// carries the layout's: at 254 dots per inch it would get 254 / 25.4 * 1000 = 10000 dots per
// metre. Widths measured on it come out in layout units.
QImage measuringImage()
{
    QImage image(1, 1, QImage::Format_Mono);
    const int dotsPerMetre = qRound(ReportPageLayout::kDotsPerInch / 25.4 * 1000.0);
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    return image;
}

QString joined(const QStringList& words)
{
    return words.join(QLatin1Char(' '));
}

} // namespace

// The painter must already be active, as its device's resolution is read here. The four faces are
// built by face(), which uses layout_ and measuring_, so the class must declare those two ahead of
// the faces: members are initialised in declaration order, not in the order of this list.
BarChartPainter::BarChartPainter(const ReportPageLayout& layout, QPainter& painter)
    : layout_(layout), painter_(painter), measuring_(measuringImage()),
      fontScale_(static_cast<qreal>(ReportPageLayout::kDotsPerInch) /
                 painter.device()->logicalDpiY()),
      title_(face(11.0, true)), text_(face(8.0, false)), small_(face(6.5, false)),
      smallBold_(face(6.5, true))
{
}

// The four colours repeat in turn: series 4 gets 4 % 4 = 0, the first colour again. The legend and
// the bars both pass the series index, which keeps a swatch and its bars alike.
QColor BarChartPainter::seriesColour(qsizetype series)
{
    static const QColor kColours[] = {QColor(0xC0, 0x39, 0x2B), QColor(0x1F, 0x5F, 0xA8),
                                      QColor(0x2E, 0x8B, 0x57), QColor(0xE6, 0x8A, 0x00)};
    return kColours[static_cast<std::size_t>(series) % std::size(kColours)];
}

// Money is counted in cents, so 12345 becomes 123.45; a count of another format is taken as it
// stands. The result only places bars on the scale, where the rounding of a double does not show.
double BarChartPainter::valueOf(const Amount& amount, FieldFormat format)
{
    const double count = static_cast<double>(amount.count());
    return format == FieldFormat::Money ? count / 100.0 : count;
}

// Pairs the unscaled font with its metrics in layout units. Measure with these metrics and draw
// after use(); setting this font on the painter directly would give text of another size than the
// one measured whenever the two resolutions differ.
BarChartPainter::Face BarChartPainter::face(qreal pointSize, bool bold) const
{
    QFont font = layout_.font(ReportPageLayout::Face::Body);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return {font, QFontMetricsF(font, &measuring_)};
}

// The painter maps the layout's units onto the device, so the font is sized for the layout's
// resolution, not the device's (as the page composer does).
void BarChartPainter::use(const Face& face)
{
    QFont font = face.font;
    font.setPointSizeF(font.pointSizeF() * fontScale_);
    painter_.setFont(font);
}

void BarChartPainter::paint(const QRectF& box, const Chart& chart, const ChartScale& scale)
{
    painter_.save();
    qreal top = box.top() + drawHeading(box, chart);
    top = drawLegend(top, box, chart) + layout_.mm(kGapMm);

    // One line for the code, the name lines and the gap above them. labelTop below starts after
    // the same gap, so the last name line ends at the bottom of the box.
    const qreal labels =
        smallBold_.metrics.height() + small_.metrics.height() * kNameLines + layout_.mm(kTickMm);
    const qreal axisWidth = axisLabelWidth(scale);
    // The top moves down by the band for positive amounts, and the height loses both bands and the
    // labels. With top 200, a positive band of 50, no negative band, labels of 100 and a box
    // ending at 1000, the plot starts at 250 and is 1000 - 100 - 250 = 650 high.
    const QRectF plot(
        box.left() + axisWidth, top + valueBand(chart, false), box.width() - axisWidth,
        box.bottom() - labels - valueBand(chart, true) - (top + valueBand(chart, false)));
    // A box too small for a plot keeps its heading and legend. The painter's state has to be
    // restored on this way out too.
    if (plot.height() <= 0.0 || plot.width() <= 0.0) {
        painter_.restore();
        return;
    }
    drawAxis(plot, scale);

    const qsizetype count = chart.categories.size();
    const QList<QRectF> columns = categoryColumns(box, count, scale);
    const qreal labelTop = plot.bottom() + valueBand(chart, true) + layout_.mm(kTickMm);
    for (qsizetype i = 0; i < count; ++i) {
        // The columns come with the height of the whole box; only their horizontal extent is kept,
        // and the plot gives the vertical one.
        const QRectF column(columns[i].left(), plot.top(), columns[i].width(), plot.height());
        drawCategory(column, plot, chart.categories[i], chart, scale);
        drawCategoryLabels(column, labelTop, chart.categories[i]);
    }
    painter_.restore();
}

qreal BarChartPainter::drawHeading(const QRectF& box, const Chart& chart)
{
    painter_.setPen(Qt::black);
    use(title_);
    const qreal titleHeight = title_.metrics.height() * 1.3;
    painter_.drawText(QRectF(box.left(), box.top(), box.width(), titleHeight), Qt::AlignCenter,
                      title_.metrics.elidedText(chart.title, Qt::ElideRight, box.width()));
    if (chart.subtitle.isEmpty())
        return titleHeight;
    use(text_);
    const qreal subtitleHeight = text_.metrics.height() * 1.3;
    painter_.drawText(QRectF(box.left(), box.top() + titleHeight, box.width(), subtitleHeight),
                      Qt::AlignCenter,
                      text_.metrics.elidedText(chart.subtitle, Qt::ElideRight, box.width()));
    return titleHeight + subtitleHeight;
}

// The series' swatches and labels, centred on one line; returns where the line ends.
qreal BarChartPainter::drawLegend(qreal top, const QRectF& box, const Chart& chart)
{
    const qreal swatch = layout_.mm(kSwatchMm);
    const qreal gap = layout_.mm(1.5);
    const qreal spacing = layout_.mm(kLegendSpacingMm);
    qreal width = 0.0;
    for (const Series& series : chart.series)
        width += swatch + gap + text_.metrics.horizontalAdvance(series.label) + spacing;
    // The loop adds a spacing after each series, the last included; taking that one off keeps the
    // line truly centred.
    width -= spacing;
    const qreal height = text_.metrics.height() * 1.4;
    // A legend wider than the box starts at the left edge instead of before it.
    qreal x = box.left() + std::max<qreal>(0.0, (box.width() - width) / 2.0);
    use(text_);
    for (qsizetype i = 0; i < chart.series.size(); ++i) {
        const QRectF square(x, top + (height - swatch) / 2.0, swatch, swatch);
        painter_.fillRect(square, seriesColour(i));
        painter_.setPen(QPen(Qt::black, layout_.mm(kGridMm)));
        painter_.drawRect(square);
        x += swatch + gap;
        const qreal labelWidth = text_.metrics.horizontalAdvance(chart.series[i].label);
        painter_.drawText(QRectF(x, top, labelWidth + gap, height),
                          Qt::AlignLeft | Qt::AlignVCenter, chart.series[i].label);
        x += labelWidth + spacing;
    }
    return top + height;
}

// Room for the amounts written along the bars: above the plot for the positive ones, below it
// for the negative ones.
qreal BarChartPainter::valueBand(const Chart& chart, bool negative) const
{
    qreal widest = 0.0;
    for (const ChartCategory& category : chart.categories) {
        for (qsizetype i = 0; i < category.values.size() && i < chart.series.size(); ++i) {
            const bool below = category.values[i].count() < 0;
            if (below != negative)
                continue;
            widest = std::max(widest, small_.metrics.horizontalAdvance(
                                          amountText(category.values[i], chart.series[i].format)));
        }
    }
    // The extra millimetre matches drawValue(): half for the gap to the bar, half added to the
    // text's length.
    return widest > 0.0 ? widest + layout_.mm(1.0) : 0.0;
}

QList<QRectF> BarChartPainter::categoryColumns(const QRectF& box, qsizetype count,
                                               const ChartScale& scale) const
{
    const qreal axisWidth = axisLabelWidth(scale);
    const qreal width = box.width() - axisWidth;
    // With a single category the slot is a third of the width and the remaining two thirds are
    // split evenly, which puts it in the middle. The minimum also keeps a count of zero from
    // dividing by zero.
    const qreal slot = width / std::max<qsizetype>(count, kMinimumSlots);
    const qreal left = box.left() + axisWidth + (width - slot * count) / 2.0;
    QList<QRectF> columns;
    for (qsizetype i = 0; i < count; ++i)
        columns << QRectF(left + slot * i, box.top(), slot, box.height());
    return columns;
}

qreal BarChartPainter::axisLabelWidth(const ChartScale& scale) const
{
    qreal widest = 0.0;
    for (const double tick : scale.ticks())
        widest = std::max(widest, small_.metrics.horizontalAdvance(scale.label(tick)));
    // Leaves room for the tick mark and a millimetre more beside the widest label. paint() and
    // categoryColumns() both use this width, which keeps the columns aligned with the plot.
    return widest + layout_.mm(kTickMm + 1.0);
}

// The ticks with their labels, a grid line at each, the zero line and the axis.
void BarChartPainter::drawAxis(const QRectF& plot, const ChartScale& scale)
{
    use(small_);
    const qreal tick = layout_.mm(kTickMm);
    for (const double value : scale.ticks()) {
        // Painter coordinates grow downwards, so the fraction is taken off the bottom: 0.25 on a
        // plot 400 high lies 100 above it.
        const qreal y = plot.bottom() - scale.fraction(value) * plot.height();
        painter_.setPen(QPen(QColor(0xBB, 0xBB, 0xBB), layout_.mm(kGridMm)));
        painter_.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter_.setPen(QPen(Qt::black, layout_.mm(kAxisMm)));
        painter_.drawLine(QPointF(plot.left() - tick, y), QPointF(plot.left(), y));
        const qreal height = small_.metrics.height();
        // The label's box ends half a millimetre left of the tick mark, and right alignment sets
        // the text against that end.
        painter_.drawText(QRectF(plot.left() - tick - layout_.mm(40.0), y - height / 2.0,
                                 layout_.mm(40.0) - layout_.mm(0.5), height),
                          Qt::AlignRight | Qt::AlignVCenter, scale.label(value));
    }
    painter_.setPen(QPen(Qt::black, layout_.mm(kAxisMm)));
    painter_.drawLine(plot.topLeft(), plot.bottomLeft());
    // Drawn after the grid so that it covers the grey line at zero. It lies above the plot's
    // bottom when the scale reaches below zero.
    const qreal zero = plot.bottom() - scale.fraction(0.0) * plot.height();
    painter_.drawLine(QPointF(plot.left(), zero), QPointF(plot.right(), zero));
}

void BarChartPainter::drawCategory(const QRectF& slot, const QRectF& plot,
                                   const ChartCategory& category, const Chart& chart,
                                   const ChartScale& scale)
{
    const qsizetype bars = std::min(category.values.size(), chart.series.size());
    if (bars == 0)
        return;
    // In a slot of 20 mm two bars get 20 * 0.8 / 2 = 8 mm each, leaving 2 mm on either side; in
    // one of 50 mm they would get 20 mm and are held to 12.
    const qreal barWidth = std::min(slot.width() * kBarShare / bars, layout_.mm(kMaxBarMm));
    qreal x = slot.center().x() - barWidth * bars / 2.0;
    const qreal zero = plot.bottom() - scale.fraction(0.0) * plot.height();
    for (qsizetype i = 0; i < bars; ++i, x += barWidth) {
        const Series& series = chart.series[i];
        const double value = valueOf(category.values[i], series.format);
        const qreal end = plot.bottom() - scale.fraction(value) * plot.height();
        // A negative value ends below the zero line, so the two ends are sorted to give the
        // rectangle a height that is not negative.
        const QRectF bar =
            QRectF(QPointF(x, std::min(zero, end)), QPointF(x + barWidth, std::max(zero, end)));
        painter_.fillRect(bar, seriesColour(i));
        painter_.setPen(QPen(seriesColour(i).darker(140), layout_.mm(kGridMm)));
        painter_.drawRect(bar);
        drawValue(bar, value < 0.0, amountText(category.values[i], series.format));
    }
}

// The amount along its bar, reading upwards, from the bar's end outwards.
void BarChartPainter::drawValue(const QRectF& bar, bool negative, const QString& text)
{
    use(small_);
    painter_.setPen(Qt::black);
    const qreal length = small_.metrics.horizontalAdvance(text) + layout_.mm(0.5);
    const qreal height = small_.metrics.height();
    const qreal gap = layout_.mm(0.5);
    painter_.save();
    if (negative) {
        // After the turn the text runs up the page from the origin, so below a bar the origin goes
        // down by the text's length as well. With the bar ending at 500, a gap of 5 and a length
        // of 60, the text runs from 565 up to 505.
        painter_.translate(bar.center().x(), bar.bottom() + gap + length);
    } else {
        painter_.translate(bar.center().x(), bar.top() - gap);
    }
    painter_.rotate(-90.0);
    painter_.drawText(QRectF(0.0, -height / 2.0, length, height), Qt::AlignLeft | Qt::AlignVCenter,
                      text);
    painter_.restore();
}

// The code under the bars, the name under the code on as many lines as it takes (two at most,
// the last elided).
void BarChartPainter::drawCategoryLabels(const QRectF& slot, qreal top,
                                         const ChartCategory& category)
{
    const qreal width = slot.width() - layout_.mm(1.0);
    const qreal left = slot.left() + layout_.mm(0.5);
    painter_.setPen(Qt::black);
    use(smallBold_);
    const qreal codeHeight = smallBold_.metrics.height();
    painter_.drawText(QRectF(left, top, width, codeHeight), Qt::AlignHCenter | Qt::AlignTop,
                      smallBold_.metrics.elidedText(category.code, Qt::ElideRight, width));
    use(small_);
    QStringList words = category.name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    qreal y = top + codeHeight;
    for (int line = 0; line < kNameLines && !words.isEmpty(); ++line) {
        QStringList taken;
        // Lines before the last take as many whole words as fit. The last takes all that remain
        // and leaves the cutting to elidedText().
        if (line + 1 < kNameLines) {
            while (!words.isEmpty() && small_.metrics.horizontalAdvance(
                                           joined(taken + QStringList{words.front()})) <= width)
                taken << words.takeFirst();
        }
        // Taking everything left also empties the list, so a first word too wide for the slot
        // gives one elided line and ends the loop.
        if (taken.isEmpty()) // the last line, or a word wider than the slot
            taken = std::exchange(words, {});
        painter_.drawText(QRectF(left, y, width, small_.metrics.height()),
                          Qt::AlignHCenter | Qt::AlignTop,
                          small_.metrics.elidedText(joined(taken), Qt::ElideRight, width));
        y += small_.metrics.height();
    }
}

// valueBand() measures and drawCategory() prints the text from here, so the reserved room fits
// what is drawn.
QString BarChartPainter::amountText(const Amount& amount, FieldFormat format) const
{
    return formatter_.displayAmount(amount, format);
}

} // namespace qr
