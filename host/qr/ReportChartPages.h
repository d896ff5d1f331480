#pragma once

#include "qr/BarChartPainter.h"
#include "qr/ChartData.h"
#include "qr/ReportDefinition.h"
#include "qr/ReportPageLayout.h"

#include <QRectF>

#include <memory>

class QPainter;

namespace qr {

// The pages a report's chart takes after its last: as many categories a page as the page's width
// holds (10 on a portrait page, 16 on a landscape one), the rest on the next chart pages, every
// page on the same scale so that their bars compare. A run without groups has no chart page.
class ReportChartPages {
public:
    ReportChartPages(const ReportDefinition& report, std::shared_ptr<const ChartData> data);

    int pageCount() const;
    // Chart page `page` (from 1) in the box under the page's header.
    void paint(int page, QPainter& painter, const QRectF& box) const;
    // The categories of chart page `page` with the column each takes in that box.
    QList<ChartColumn> columns(int page, const QRectF& box) const;

    static int categoriesPerPage(const ReportPageLayout& layout);
    // "Despesas e Receitas por Empresa", when the definition gives no title.
    static QString titleOf(const ReportDefinition& report);

private:
    ChartScale scale() const;

    const ReportDefinition& report_;
    const ReportPageLayout layout_;
    std::shared_ptr<const ChartData> data_;
    QList<BarChartPainter::Series> series_;
    const int perPage_;
};

} // namespace qr
