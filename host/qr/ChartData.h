#pragma once

#include "qr/Amount.h"

#include <QList>
#include <QRectF>
#include <QString>

namespace qr {

// One bar group of a chart: a group of the report (a company) with its subtotals of the chart's
// columns, in the chart's order.
struct ChartCategory {
    QString code;
    QString name;
    QList<Amount> values;

    friend bool operator==(const ChartCategory&, const ChartCategory&) = default;
};

// Where one category stands on a chart page, in the shared layout's units.
struct ChartColumn {
    QString code;
    QRectF box;
};

// What a report's chart shows, gathered while the report runs: one category a group, in the
// report's order. It grows with the groups, never with the rows.
struct ChartData {
    QList<ChartCategory> categories;
};

} // namespace qr
