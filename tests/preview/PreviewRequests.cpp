/*
 * Builds report requests for preview tests. companyRequest makes the ordinary one from the
 * fixtures; endless and failingAt take a request by value, put generated rows under its "sqlite"
 * query and return the changed copy. That key is the one companyRequest names, and the generated
 * SQL uses no parameters, so the request's dates and companies do not filter it.
 */
#include "PreviewRequests.h"

#include "ReportFixtures.h"

#include "qr/ConnectionSettings.h"

namespace qrtest {

namespace {

// Rows I = 1, 2, ... up to `last` as the report's query reads them, in five companies of 20,000
// rows each; `value` is the net value's expression.
QString generatedRows(qint64 last, const QString& value)
{
    // Only % followed by a digit is a place marker for arg, so "% 5" stays a modulo. I = 19999
    // gives '01', 20000 gives '02', and 100000 starts again at '01'.
    return QStringLiteral("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N\n"
                          "                        WHERE I < %1)\n"
                          "SELECT %2 AS VLLIQUIDO,\n"
                          "       '0' || (1 + I / 20000 % 5) AS CDEMPRESA,\n"
                          "       '2024-01-05' AS DTVENC, 'Lançamento ' || I AS HISTORICO FROM N")
        .arg(last)
        .arg(value);
}

} // namespace

qr::ReportRequest companyRequest(const QSqlDatabase& database)
{
    db::TParams params = januaryParams();
    params.ParamByName("CDEMPRESA").SetAsString(rtl::AnsiString("_01__02__03__04__05_"));
    return {expensesByCompany(), "sqlite", qr::ConnectionSettings::of(database), params};
}

qr::ReportRequest endless(qr::ReportRequest request)
{
    request.report.queries.insert(
        QStringLiteral("sqlite"),
        generatedRows(1000000000, QStringLiteral("(I % 999 + 1) / 100.0")));
    return request;
}

qr::ReportRequest failingAt(qr::ReportRequest request, int failing)
{
    // CASE evaluates abs only at row `failing`, where the smallest 64-bit integer has no positive
    // counterpart and SQLite reports an error.
    request.report.queries.insert(
        QStringLiteral("sqlite"),
        generatedRows(1000000000,
                      QStringLiteral("CASE WHEN I = %1 THEN abs(-9223372036854775807 - 1)\n"
                                     "            ELSE (I % 999 + 1) / 100.0 END")
                          .arg(failing)));
    return request;
}

} // namespace qrtest
