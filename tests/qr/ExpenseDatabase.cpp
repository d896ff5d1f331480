/*
 * Keeps a temporary SQLite file and fills its expense table for the report tests. The constructor
 * opens a named connection and creates the table; the inserts look that connection up again
 * through database(). A failure throws nothing: its text stays in error_, which later successes do
 * not clear, so isValid() remains false after one refused insert.
 */
#include "ExpenseDatabase.h"

#include <QSqlError>
#include <QSqlQuery>

namespace qrtest {

// The object's address keeps the connection name unique among the databases alive at one time.
ExpenseDatabase::ExpenseDatabase()
    : connectionName_(QStringLiteral("qrtest-expenses-%1").arg(reinterpret_cast<quintptr>(this)))
{
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
    database.setDatabaseName(filePath());
    if (!database.open()) {
        error_ = database.lastError().text();
        return;
    }
    exec(QStringLiteral("CREATE TABLE DESPESA (ID INTEGER PRIMARY KEY, CDEMPRESA TEXT NOT NULL, "
                        "DTVENC TEXT NOT NULL, HISTORICO TEXT, VLLIQUIDO REAL, STATUS TEXT)"));
}

ExpenseDatabase::~ExpenseDatabase()
{
    // The temporary handle ends with this statement, because removeDatabase() needs the connection
    // out of use; copies handed out by database() must be gone too.
    QSqlDatabase::database(connectionName_, false).close();
    QSqlDatabase::removeDatabase(connectionName_);
}

QString ExpenseDatabase::filePath() const
{
    return folder_.filePath(QStringLiteral("despesas.sqlite"));
}

QSqlDatabase ExpenseDatabase::database() const
{
    return QSqlDatabase::database(connectionName_, false);
}

bool ExpenseDatabase::insert(int id, const QString& company, const QString& due,
                             const QString& description, double value, const QString& status)
{
    QSqlQuery query(database());
    query.prepare(QStringLiteral("INSERT INTO DESPESA VALUES (?, ?, ?, ?, ?, ?)"));
    for (const QVariant& bound : {QVariant(id), QVariant(company), QVariant(due),
                                  QVariant(description), QVariant(value), QVariant(status)})
        query.addBindValue(bound);
    if (query.exec())
        return true;
    error_ = query.lastError().text();
    return false;
}

bool ExpenseDatabase::insertMany(int count)
{
    // With 300 rows, row 60 gives 59 * 5 / 300 = 0, company 01, and row 61 gives 1, company 02.
    // Days stay within 1 to 28. IDs start at 1, so a second call on a filled table collides with
    // the primary key.
    return exec(QStringLiteral(
                    "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < %1) "
                    "INSERT INTO DESPESA SELECT I, '0' || (1 + (I - 1) * 5 / %1), "
                    "'2024-01-' || substr('0' || (1 + I % 28), -2), 'Lançamento ' || I, "
                    "(I % 999 + 1) / 100.0, 'A' FROM N")
                    .arg(count));
}

bool ExpenseDatabase::exec(const QString& sql)
{
    QSqlQuery query(database());
    if (query.exec(sql))
        return true;
    error_ = query.lastError().text();
    return false;
}

} // namespace qrtest
