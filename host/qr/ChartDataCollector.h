#pragma once

#include "qr/ChartData.h"
#include "qr/GroupEngine.h"
#include "qr/GroupEventLink.h"
#include "qr/ReportDefinition.h"

namespace qr {

// Passes a report's group events on unchanged and keeps, as each group its chart draws closes, the
// group's code, name and subtotals of the chart's columns. A report without a chart keeps nothing.
// The next receiver and the engine are the caller's and must outlive the collector; the data is
// the collector's own.
class ChartDataCollector : public GroupEventLink {
public:
    ChartDataCollector(const ReportDefinition& report, GroupEvents& next);

    // The engine whose open groups give the codes.
    void setEngine(const GroupEngine& engine) { engine_ = &engine; }
    const ChartData& data() const { return data_; }

    void groupEnded(qsizetype level, const QString& shown, const QList<Amount>& sums) override;

private:
    const GroupEngine* engine_ = nullptr;
    const qsizetype level_;
    QList<qsizetype> columns_; // of the chart's values
    const ValueFormatter formatter_;
    ChartData data_;
};

} // namespace qr
