#include "db/OdbcServerCursor.h"

#include <sql.h>
#include <sqlext.h>

#include <cstring>

namespace db {

namespace {

// psqlODBC's own connection attributes.
constexpr SQLINTEGER kPsqlUseDeclareFetch = 65539;
constexpr SQLINTEGER kPsqlFetch = 65541;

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
    SQLINTEGER out = 0;
    if (!SQL_SUCCEEDED(SQLGetConnectAttr(connection, attribute, &out, sizeof out, nullptr)))
        return false;
    value = out;
    return true;
}

bool set(SQLHDBC connection, SQLINTEGER attribute, long value)
{
    return SQL_SUCCEEDED(SQLSetConnectAttr(connection, attribute,
                                           reinterpret_cast<SQLPOINTER>(value), SQL_IS_INTEGER));
}

} // namespace

OdbcServerCursor::OdbcServerCursor(void* connection, int rows) : connection_(connection)
{
    if (!connection_ || !isPsqlOdbc(connection_))
        return;
    if (!get(connection_, kPsqlUseDeclareFetch, declareFetch_) ||
        !get(connection_, kPsqlFetch, fetch_))
        return;
    told_ = set(connection_, kPsqlUseDeclareFetch, 1) && set(connection_, kPsqlFetch, rows);
}

OdbcServerCursor::~OdbcServerCursor()
{
    if (!told_)
        return;
    set(connection_, kPsqlFetch, fetch_);
    set(connection_, kPsqlUseDeclareFetch, declareFetch_);
}

} // namespace db
