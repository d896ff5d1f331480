/*
 * Listens to the group events of a running report and, as each group of the charted level closes,
 * turns its key, shown text and sums into one chart category. The level and column indexes are
 * fixed at construction; until an engine is set, events only pass through and nothing is kept.
 */
#include "qr/ChartDataCollector.h"

#include "qr/GroupName.h"

#include <utility>

namespace qr {

ChartDataCollector::ChartDataCollector(const ReportDefinition& report, GroupEvents& next)
    : GroupEventLink(next), level_(report.chartGroup())
{
    if (level_ < 0)
        return;
    for (const QString& field : report.chart.values)
        columns_ << report.columnIndex(field);
}

void ChartDataCollector::groupEnded(qsizetype level, const QString& shown,
                                    const QList<Amount>& sums)
{
    GroupEventLink::groupEnded(level, shown, sums);
    if (level != level_ || !engine_)
        return;
    // A closing group is still open while its end is told.
    const QVariant key = engine_->state().open.value(level).key;
    ChartCategory category;
    category.code = formatter_.display(key, FieldFormat::Text);
    category.name = GroupNameOf(shown, category.code);
    // A group without a code is labelled by its name alone, which moves into the code and leaves
    // the name empty.
    if (category.code.isEmpty())
        category.code = std::exchange(category.name, QString());
    for (const qsizetype column : columns_)
        category.values << sums.value(column);
    data_.categories << std::move(category);
}

} // namespace qr
