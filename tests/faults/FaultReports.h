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

// The title of the report of support/endless-report: a billion rows made by its query (on
// SQLite, Firebird and PostgreSQL), reading no table and declaring no parameter. A test that
// stops, cancels or signals a run of it once the run tells rows read knows that the run cannot
// have ended by itself first.
inline const QString kEndlessReport = QStringLiteral("Leitura sem fim");

// That report alone.
bool installEndlessReport(const QString& directory);

// The module's definitions, then that report.
bool installModuleAndEndlessReports(const QString& directory);

} // namespace faultreports
