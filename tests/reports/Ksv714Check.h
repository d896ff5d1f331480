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

// Cents as the page shows them ("1.234,56") and as a CSV file holds them ("1234,56").
QString pageMoney(qint64 cents);
QString csvMoney(qint64 cents);

} // namespace reportstest
