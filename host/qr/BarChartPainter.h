#pragma once

#include "qr/ChartData.h"
#include "qr/ChartScale.h"
#include "qr/FieldFormat.h"
#include "qr/ReportPageLayout.h"
#include "qr/ValueFormatter.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

class QPainter;

namespace qr {

// Paints a bar chart in a box of a page, in the shared layout's units: the title, a legend, a
// value axis with its ticks and grid lines, then for each category its bars side by side (one a
// series, the amount written along each), its code under them and its name, elided, under the
// code.
class BarChartPainter {
public:
    struct Series {
        QString label;
        FieldFormat format = FieldFormat::Money;
    };
    struct Chart {
        QString title;
        QString subtitle; // empty: none
        QList<Series> series;
        QList<ChartCategory> categories;
    };

    // `painter` maps the layout's units onto its device, as a page's does.
    BarChartPainter(const ReportPageLayout& layout, QPainter& painter);

    void paint(const QRectF& box, const Chart& chart, const ChartScale& scale);
    // Where paint puts each of `count` categories across the box: its bars, amounts and labels
    // in a column of the box's height, left to right.
    QList<QRectF> categoryColumns(const QRectF& box, qsizetype count,
                                  const ChartScale& scale) const;

    static QColor seriesColour(qsizetype series);
    // The value of an amount of that format in its own units (reais, a count).
    static double valueOf(const Amount& amount, FieldFormat format);

private:
    struct Face {
        QFont font;
        QFontMetricsF metrics;
    };
    Face face(qreal pointSize, bool bold) const;
    void use(const Face& face);

    qreal drawHeading(const QRectF& box, const Chart& chart);
    qreal drawLegend(qreal top, const QRectF& box, const Chart& chart);
    qreal valueBand(const Chart& chart, bool negative) const;
    qreal axisLabelWidth(const ChartScale& scale) const;
    void drawAxis(const QRectF& plot, const ChartScale& scale);
    void drawCategory(const QRectF& slot, const QRectF& plot, const ChartCategory& category,
                      const Chart& chart, const ChartScale& scale);
    void drawValue(const QRectF& bar, bool negative, const QString& text);
    void drawCategoryLabels(const QRectF& slot, qreal top, const ChartCategory& category);
    QString amountText(const Amount& amount, FieldFormat format) const;

    const ReportPageLayout& layout_;
    QPainter& painter_;
    QImage measuring_; // at the layout's resolution, so text is measured as it is laid out
    const qreal fontScale_;
    const ValueFormatter formatter_;
    const Face title_;
    const Face text_;
    const Face small_;
    const Face smallBold_;
};

} // namespace qr
