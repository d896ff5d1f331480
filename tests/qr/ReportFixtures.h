#pragma once

#include "qr/ReportDefinition.h"

#include "db/TParams.h"

#include <QList>
#include <QString>
#include <QVariantList>

namespace qrtest {

// "Despesas por empresa": company code, due date, description and net value, grouped by company
// with the value's subtotal and grand total, the filter block showing dates, companies and status.
qr::ReportDefinition expensesByCompany();

// The query fields of that report, in result order (not the column order, on purpose).
QStringList expenseFields();

// One row in the order of expenseFields().
QVariantList expenseRow(const QString& company, const QDate& due, const QString& description,
                        const QVariant& value);

// The parameters a screen would hand the report: 01/01/2024 to 31/01/2024, companies 01 and 02,
// every status, no value range.
db::TParams januaryParams();

// Adds a parameter of that name to the list and returns it for setting.
db::TParam& addParam(db::TParams& params, const char* name);

} // namespace qrtest
