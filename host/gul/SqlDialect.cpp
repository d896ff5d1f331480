/*
 * Maps Qt driver names to dialects and back, and refines a dialect from the server once the
 * connection is open.
 */
#include "gul/SqlDialect.h"

#include <QSqlDriver>

namespace gul {

SqlDialect DialectOfDriver(const QString& driverName)
{
    if (driverName == QLatin1String("QSQLITE"))
        return SqlDialect::Sqlite;
    if (driverName == QLatin1String("QIBASE"))
        return SqlDialect::InterBase;
    return SqlDialect::Generic;
}

SqlDialect DialectOfServer(const QSqlDatabase& database, SqlDialect named)
{
    // A dialect already named is returned before the connection is looked at, and a closed one
    // leaves Generic standing.
    if (named != SqlDialect::Generic || !database.isOpen() || !database.driver())
        return named;
    switch (database.driver()->dbmsType()) {
    case QSqlDriver::MSSqlServer:
        return SqlDialect::SqlServer;
    case QSqlDriver::Oracle:
        return SqlDialect::Oracle;
    case QSqlDriver::PostgreSQL:
        return SqlDialect::PostgreSql;
    default:
        return named;
    }
}

QString DriverOfDialect(SqlDialect dialect)
{
    switch (dialect) {
    case SqlDialect::Sqlite:
        return QStringLiteral("QSQLITE");
    case SqlDialect::InterBase:
        return QStringLiteral("QIBASE");
    case SqlDialect::Generic:
    case SqlDialect::SqlServer:
    case SqlDialect::Oracle:
    case SqlDialect::PostgreSql:
        break;
    }
    // The way back is not exact: Oracle gives "QODBC", and DialectOfDriver turns "QODBC" into
    // Generic until DialectOfServer asks the server.
    return QStringLiteral("QODBC");
}

} // namespace gul
