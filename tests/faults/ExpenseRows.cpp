/*
 * Fills TITULO and RATEIO with numbered rows in one transaction: a failing statement rolls both
 * tables back and its error text is returned. The driver name picks the SQL: QIBASE runs a block
 * on the server, QODBC gets PostgreSQL's syntax, and other drivers get SQLite's. Every column is a
 * constant or derived from the row number, so the same count gives the same data on each run.
 */
#include "ExpenseRows.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// Firebird has no recursive insert of that shape: a block of its own makes the rows.
QString addOnFirebird(QSqlDatabase database, int count)
{
    QSqlQuery query(database);
    // Row 7 becomes title 1000007 of company '03' (1 + 7 mod 5), type 'R' as 7 is odd, due
    // 2026-01-08, amount 107. Day offsets run from 0 to 364, so the due dates stay within 2026.
    const QString block = QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
        "WHILE (I <= %1) DO BEGIN "
        "INSERT INTO TITULO (IDTITULO, CDEMPRESA, NRTITULO, TPTITULO, DTVENC, VLLIQUIDO, STATUS, "
        "DSHISTORICO) VALUES (1000000 + :I, '0' || (1 + MOD(:I, 5)), 'F' || :I, "
        "IIF(MOD(:I, 2) = 0, 'D', 'R'), DATEADD(MOD(:I, 365) DAY TO DATE '2026-01-01'), "
        "100 + MOD(:I, 900), 'A', 'Titulo ' || :I); "
        "INSERT INTO RATEIO (IDTITULO, NRSEQUENCIA, CDFILILANC, CDCENTCUST, PCRATEIO, VLRATEIO) "
        "VALUES (1000000 + :I, 1, '0001', '0100', 100, 100 + MOD(:I, 900)); "
        "I = I + 1; END END");
    if (!database.transaction())
        return database.lastError().text();
    if (!query.exec(block.arg(count))) {
        const QString error = query.lastError().text();
        database.rollback();
        return error;
    }
    return database.commit() ? QString() : database.lastError().text();
}

} // namespace

QString addExpenseRows(QSqlDatabase database, int count)
{
    if (database.driverName() == QLatin1String("QIBASE"))
        return addOnFirebird(database, count);
    QSqlQuery query(database);
    const auto run = [&query](const QString& sql) {
        return query.exec(sql) ? QString() : query.lastError().text();
    };
    if (!database.transaction())
        return database.lastError().text();
    // SQLite counts with a recursive query, PostgreSQL (through ODBC) with a series.
    const bool postgresql = database.driverName() == QLatin1String("QODBC");
    // Either form holds a single ?, the last row number, so one bound value serves both. The
    // modulo signs are followed by a space, which keeps arg() from reading "% 5" as a place
    // marker.
    query.prepare(
        QStringLiteral("%1 INSERT INTO TITULO (IDTITULO, CDEMPRESA, NRTITULO, TPTITULO, DTVENC, "
                       "VLLIQUIDO, STATUS, DSHISTORICO) "
                       "SELECT 1000000 + I, '0' || (1 + I % 5), 'F' || I, CASE I % 2 WHEN 0 "
                       "THEN 'D' ELSE 'R' END, %2, 100 + I % 900, 'A', 'Título ' || I FROM %3")
            .arg(postgresql ? QString()
                            : QStringLiteral("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT "
                                             "I + 1 FROM N WHERE I < ?)"),
                 postgresql ? QStringLiteral("DATE '2026-01-01' + I % 365")
                            : QStringLiteral("date('2026-01-01', '+' || (I % 365) || ' days')"),
                 postgresql ? QStringLiteral("generate_series(1, ?) AS N(I)")
                            : QStringLiteral("N")));
    query.addBindValue(count);
    QString error = query.exec() ? QString() : query.lastError().text();
    // Runs after the titles exist and copies each amount from its title, so the single share
    // always equals the whole.
    if (error.isEmpty())
        error = run(QStringLiteral("INSERT INTO RATEIO (IDTITULO, NRSEQUENCIA, CDFILILANC, "
                                   "CDCENTCUST, PCRATEIO, VLRATEIO) "
                                   "SELECT IDTITULO, 1, '0001', '0100', 100, VLLIQUIDO FROM TITULO "
                                   "WHERE IDTITULO > 1000000"));
    if (!error.isEmpty()) {
        database.rollback();
        return error;
    }
    return database.commit() ? QString() : database.lastError().text();
}

int faultRowCount(int fallback)
{
    // With a fallback of 500, "200" gives 200, while an unset variable, "abc", "0" or "-3" gives
    // 500.
    bool ok = false;
    const int rows = qEnvironmentVariableIntValue("KSV_FAULTS_ROWS", &ok);
    return ok && rows > 0 ? rows : fallback;
}
