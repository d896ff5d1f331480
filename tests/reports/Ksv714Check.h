#pragma once

#include "qr/ReportDefinition.h"

#include "db/TParams.h"

#include <QDate>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace reportstest {

// The filter of the report screen as it stands when a report starts: the dates, the code lists
// ("_01__02_", or "T" for every branch or cost centre), the status code and the texts of the two
// value edits.
struct ScreenFilter {
    QDate from;
    QDate to;
    QString companies;
    QString branches = QStringLiteral("T");
    QString costCentres = QStringLiteral("T");
    QString status = QStringLiteral("T");
    QString valueFrom = QStringLiteral("0,00");
    QString valueTo = QStringLiteral("0,00");
};

// Writes each of the nine parameters that the list holds, the way the screen's hook does: the
// value range goes as "T", "0", "0" when both edits read zero, and as the edits' texts otherwise.
void writeAsTheScreen(db::TParams& params, const ScreenFilter& filter);

// Stands in for the report screen: a form definition binds its handler to the dialog by name.
class ScreenStandIn : public QObject {
    Q_OBJECT

public:
    ScreenFilter filter;
    QStringList declared; // the parameter names of the last call

    Q_INVOKABLE void rpddPadraoBeforeGetQueryParams(db::TParams* Params, bool& Value);
};

// The rows of a CSV export, its heading line left out.
QStringList csvRows(const QString& path);

// What the report's CSV must hold, read by a direct query of its own that applies the filter
// with plain comparisons and lists of bound codes: one line per row in the report's order, the
// report's columns in order. `total` gets the sums, in cents, of the money columns the report
// totals, by field.
struct Expected {
    QStringList rows;
    QMap<QString, qint64> totals;
};
Expected expectedShares(const QSqlDatabase& database, const qr::ReportDefinition& report,
                        const ScreenFilter& filter, const QStringList& order);
Expected expectedSummary(const QSqlDatabase& database, const qr::ReportDefinition& report,
                         const ScreenFilter& filter);

// A report's XLSX export read back (through unzip and an XML reader of its own): the rows of
// data in the CSV's form (the groups' cells, then the columns, ';' between them), the subtotal
// rows as the page prints them ("Subtotal Empresa: 01 - Nome 1.234,56 0,00") and the grand
// totals by field, in cents for money. `faults` tells what breaks the sheet's layout: an
// autofilter that is not the labels and the rows of data, a page set up otherwise.
struct SheetContent {
    QStringList rows;
    QStringList subtotals;
    QMap<QString, qint64> totals;
    QStringList faults;
};
SheetContent xlsxContent(const QString& path, const qr::ReportDefinition& report);

// A row in the CSV's form as the page prints its columns: the groups' cells left out, amounts
// as "1.234,56", the cells apart by one blank.
QString pageRow(const QString& csvRow, const qr::ReportDefinition& report);

// Cents as the page shows them ("1.234,56") and as a CSV file holds them ("1234,56").
QString pageMoney(qint64 cents);
QString csvMoney(qint64 cents);

} // namespace reportstest
