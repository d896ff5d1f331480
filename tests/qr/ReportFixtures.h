#pragma once

#include "qr/ReportDefinition.h"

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

} // namespace qrtest
