#pragma once

#include <QString>

namespace frm {

// Where the report screens find the definition files of their report codes. The application
// names it once at start-up, from its settings; until then, and again once the unit Dadosgerrel
// has finalised, it is the folder "reports" beside the executable.
// An empty path stands for that default.
void SetReportDirectory(const QString& path);
QString ReportDirectory();

// Back to the folder beside the executable.
void ResetReportDirectory();

} // namespace frm
