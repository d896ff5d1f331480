#pragma once

#include <QString>

// The report definitions the fault tests run, written into a report directory as KSV714.json.
namespace faultreports {

// One report, "Empresas da lista": the companies of the screen's company filter (:CDEMPRESA),
// code and name, on SQLite and on Firebird alike. Its CSV export shows whether the filter
// chosen before a fault is still the one applied after it.
bool writeCompanyReport(const QString& directory);

// The module's own definitions (reports/KSV714.json), whose first report reads every share of
// the titles in the date range.
bool installModuleReports(const QString& directory);

} // namespace faultreports
