/*
 * Makes the connection ready for a named server cursor and builds the SQL that declares and reads
 * it, while executing that SQL is left to the caller. The statements belong between a successful
 * begin and the destructor: a PostgreSQL cursor declared without WITH HOLD lives only as long as
 * its transaction, which the destructor rolls back.
 */
#include "db/OdbcServerCursor.h"

#include <sql.h>
#include <sqlext.h>

#include <atomic>
#include <cstring>

namespace db {

namespace {

// psqlODBC's own connection attribute: its data source's UseDeclareFetch.
constexpr SQLINTEGER kPsqlUseDeclareFetch = 65539;

bool isPsqlOdbc(SQLHDBC connection)
{
    SQLCHAR name[256] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(connection, SQL_DRIVER_NAME, name, sizeof name, &length)))
        return false;
    // psqlodbcw.so, psqlodbca.so, PSQLODBC35W.DLL ...
    return strncasecmp(reinterpret_cast<const char*>(name), "psqlodbc", 8) == 0;
}

bool get(SQLHDBC connection, SQLINTEGER attribute, long& value)
{
    // Zeroed first, so a driver that writes only 32 bits leaves no stray upper half.
    SQLULEN out = 0;
    if (!SQL_SUCCEEDED(SQLGetConnectAttr(connection, attribute, &out, sizeof out, nullptr)))
        return false;
    value = long(out);
    return true;
}

bool set(SQLHDBC connection, SQLINTEGER attribute, long value)
{
    return SQL_SUCCEEDED(SQLSetConnectAttr(connection, attribute,
                                           reinterpret_cast<SQLPOINTER>(value), SQL_IS_INTEGER));
}

// A name no other cursor of the process has, so two runs never meet on one connection.
QString uniqueName()
{
    static std::atomic<unsigned> made{0};
    return QStringLiteral("ksv_rows_%1").arg(++made);
}

} // namespace

OdbcServerCursor::OdbcServerCursor(void* connection, int rows)
    : connection_(connection), rows_(rows), name_(uniqueName())
{
    used_ = connection_ && isPsqlOdbc(connection_);
}

OdbcServerCursor::~OdbcServerCursor()
{
    if (!begun_)
        return;
    // The rollback comes before autocommit is restored, because in ODBC turning autocommit on
    // commits a transaction still open.
    SQLEndTran(SQL_HANDLE_DBC, connection_, SQL_ROLLBACK);
    if (autocommit_)
        set(connection_, SQL_ATTR_AUTOCOMMIT, SQL_AUTOCOMMIT_ON);
    set(connection_, kPsqlUseDeclareFetch, declareFetch_);
}

bool OdbcServerCursor::begin()
{
    long autocommit = SQL_AUTOCOMMIT_ON;
    if (!get(connection_, kPsqlUseDeclareFetch, declareFetch_) ||
        !get(connection_, SQL_ATTR_AUTOCOMMIT, autocommit))
        return false;
    autocommit_ = autocommit == SQL_AUTOCOMMIT_ON;
    // Set once both old values are known and before either is changed, so the destructor restores
    // them even when the second change is refused.
    begun_ = true;
    return set(connection_, kPsqlUseDeclareFetch, 0) &&
           set(connection_, SQL_ATTR_AUTOCOMMIT, SQL_AUTOCOMMIT_OFF);
}

QString OdbcServerCursor::declaration(const QString& query) const
{
    return QStringLiteral("DECLARE %1 NO SCROLL CURSOR FOR %2").arg(name_, query);
}

QString OdbcServerCursor::fetch() const
{
    // With 2000 rows and the first name made: FETCH FORWARD 2000 FROM ksv_rows_1.
    return QStringLiteral("FETCH FORWARD %1 FROM %2").arg(rows_).arg(name_);
}

} // namespace db
