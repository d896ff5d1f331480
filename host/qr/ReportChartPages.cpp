/*
 * Splits a report's chart categories into pages and has BarChartPainter draw each one. The
 * constructor settles the series and how many categories fit a page; pageCount, paint and columns
 * all work from these. Painting a page and asking for its columns take the same slice of
 * categories and the same scale, so for the same box the columns match the bars drawn. The report
 * is kept by reference and must outlive this object.
 */
#include "qr/ReportChartPages.h"

#include "qr/CountText.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

namespace qr {

namespace {

// A category's width: its bars, the amounts along them, its code and two short lines of name.
constexpr qreal kCategoryMm = 16.0;
// The value axis's labels.
constexpr qreal kAxisMm = 20.0;

} // namespace

ReportChartPages::ReportChartPages(const ReportDefinition& report,
                                   std::shared_ptr<const ChartData> data)
    : report_(report), layout_(ReportPageLayout::shared(report)), data_(std::move(data)),
      perPage_(categoriesPerPage(layout_))
{
    for (const QString& field : report.chart.values) {
        const qsizetype column = report.columnIndex(field);
        if (column >= 0)
            series_ << BarChartPainter::Series{report.columns[column].label,
                                               report.columns[column].format};
    }
}

int ReportChartPages::categoriesPerPage(const ReportPageLayout& layout)
{
    // The cast drops the fraction: 190 mm less the axis's 20 leaves 170, and 170 / 16 gives 10
    // categories. The minimum of 1 keeps a very narrow page from making pageCount divide by zero.
    return std::max(
        1, static_cast<int>((layout.width() - layout.mm(kAxisMm)) / layout.mm(kCategoryMm)));
}

QString ReportChartPages::titleOf(const ReportDefinition& report)
{
    if (!report.chart.title.isEmpty())
        return report.chart.title;
    QStringList labels;
    for (const QString& field : report.chart.values) {
        const qsizetype column = report.columnIndex(field);
        labels << (column >= 0 ? report.columns[column].label : field);
    }
    // Needs at least one value, since takeLast must not meet an empty list; paint gets here only
    // when there is a series. Labels A, B and C become "A, B e C".
    const QString last = labels.takeLast();
    const QString shown =
        labels.isEmpty() ? last : QStringLiteral("%1 e %2").arg(labels.join(", "), last);
    const qsizetype level = report.chartGroup();
    return level < 0 ? shown : QStringLiteral("%1 por %2").arg(shown, report.groups[level].label);
}

int ReportChartPages::pageCount() const
{
    if (!data_ || series_.isEmpty())
        return 0;
    const auto count = data_->categories.size();
    // Rounds up: 23 categories at 10 a page give (23 + 9) / 10 = 3 pages, and no categories give
    // 0.
    return static_cast<int>((count + perPage_ - 1) / perPage_);
}

ChartScale ReportChartPages::scale() const
{
    // Both ends start at zero, so the range takes in the bars' base even when the values all have
    // one sign. The loop covers the categories of the whole chart, not one page's. The data must
    // not be null, which callers ensure by checking pageCount first.
    double smallest = 0.0;
    double largest = 0.0;
    for (const ChartCategory& category : data_->categories) {
        for (qsizetype i = 0; i < category.values.size() && i < series_.size(); ++i) {
            const double value = BarChartPainter::valueOf(category.values[i], series_[i].format);
            smallest = std::min(smallest, value);
            largest = std::max(largest, value);
        }
    }
    return ChartScale(smallest, largest);
}

void ReportChartPages::paint(int page, QPainter& painter, const QRectF& box) const
{
    const int pages = pageCount();
    if (page < 1 || page > pages)
        return;
    // Page 3 of 23 categories at 10 a page starts at index 20 and takes the 3 left; its subtitle
    // counts from 1, "21 a 23 de 23".
    const qsizetype first = static_cast<qsizetype>(page - 1) * perPage_;
    const qsizetype count = std::min<qsizetype>(perPage_, data_->categories.size() - first);
    BarChartPainter::Chart chart;
    chart.title = titleOf(report_);
    if (pages > 1)
        chart.subtitle =
            QStringLiteral("Parte %1 de %2 (%3 a %4 de %5)")
                .arg(GroupedNumber(page), GroupedNumber(pages), GroupedNumber(first + 1),
                     GroupedNumber(first + count), GroupedNumber(data_->categories.size()));
    chart.series = series_;
    chart.categories = data_->categories.mid(first, count);
    BarChartPainter(layout_, painter).paint(box, chart, scale());
}

QList<ChartColumn> ReportChartPages::columns(int page, const QRectF& box) const
{
    if (page < 1 || page > pageCount())
        return {};
    const qsizetype first = static_cast<qsizetype>(page - 1) * perPage_;
    const qsizetype count = std::min<qsizetype>(perPage_, data_->categories.size() - first);
    // Measured as a page at the layout's resolution is.
    QImage measuring(1, 1, QImage::Format_Mono);
    // Dots per inch over 25.4 are dots per millimetre; QImage wants them per metre.
    const int dotsPerMetre = qRound(ReportPageLayout::kDotsPerInch / 25.4 * 1000.0);
    measuring.setDotsPerMeterX(dotsPerMetre);
    measuring.setDotsPerMeterY(dotsPerMetre);
    QPainter painter(&measuring);
    const QList<QRectF> boxes =
        BarChartPainter(layout_, painter).categoryColumns(box, count, scale());
    QList<ChartColumn> columns;
    for (qsizetype i = 0; i < count; ++i)
        columns << ChartColumn{data_->categories[first + i].code, boxes[i]};
    return columns;
}

} // namespace qr
