#pragma once

#include "qr/ChartData.h"
#include "qr/GroupEngine.h"
#include "qr/ReportDefinition.h"

namespace qr {

// Passes a report's group events on unchanged and keeps, of the group its chart draws, each
// group's code, name and subtotals of the chart's columns. A report without a chart keeps nothing.
// The next receiver and the engine are the caller's and must outlive the collector; the data is
// the collector's own.
class ChartDataCollector : public GroupEvents {
public:
    ChartDataCollector(const ReportDefinition& report, GroupEvents& next);

    // The engine whose open groups give the codes.
    void setEngine(const GroupEngine& engine) { engine_ = &engine; }
    const ChartData& data() const { return data_; }

    void groupStarted(qsizetype level, const QString& shown) override;
    void detail(const QVariantList& values) override;
    void groupEnded(qsizetype level, const QString& shown, const QList<Amount>& sums) override;
    void noRows() override;
    void grandTotal(const QList<Amount>& sums) override;

private:
    GroupEvents& next_;
    const GroupEngine* engine_ = nullptr;
    const qsizetype level_;
    QList<qsizetype> columns_; // of the chart's values
    const ValueFormatter formatter_;
    ChartData data_;
};

} // namespace qr
