#pragma once

#include "qr/ReportRequest.h"

#include <QSqlDatabase>

namespace qrtest {

// "Despesas por empresa" for January 2024 and companies 01 to 05, on `database`.
qr::ReportRequest companyRequest(const QSqlDatabase& database);

// The same report on rows its query makes without end (a billion, "Lançamento I" for I from 1),
// so that a run cancelled or closed once it shows rows is still reading.
qr::ReportRequest endless(qr::ReportRequest request);

// The same report on rows that fail at row `failing` (SQLite's integer overflow), after
// "Lançamento 1" to "Lançamento failing-1".
qr::ReportRequest failingAt(qr::ReportRequest request, int failing);

} // namespace qrtest
