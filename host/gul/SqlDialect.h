#pragma once

#include <QSqlDatabase>
#include <QString>

namespace gul {

// The SQL a connected database speaks, which picks the text a TADOIBQuery runs. Generic is an
// ODBC source whose server is none of the others: it gets the general text, as PostgreSQL does.
enum class SqlDialect { Generic, Sqlite, SqlServer, Oracle, InterBase, PostgreSql };

// The dialect Qt's driver of that name implies; ODBC serves several databases and implies none.
SqlDialect DialectOfDriver(const QString& driverName);

// The dialect of an open connection that the settings gave as `named`: for an ODBC source of no
// named dialect (Generic), the one of the server the ODBC driver reports (Qt's driver asks it for
// SQL_DBMS_NAME when it connects): SQL Server, Oracle, PostgreSQL, else Generic. Any other
// stays as named.
SqlDialect DialectOfServer(const QSqlDatabase& database, SqlDialect named);

// The Qt driver that reaches a database of the dialect.
QString DriverOfDialect(SqlDialect dialect);

} // namespace gul
