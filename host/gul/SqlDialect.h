#pragma once

#include <QString>

namespace gul {

// The SQL a connected database speaks, which picks the text a TADOIBQuery runs. Generic is an
// ODBC source the settings did not name: it gets the general text.
enum class SqlDialect { Generic, Sqlite, SqlServer, Oracle, InterBase };

// The dialect Qt's driver of that name implies; ODBC serves several databases and implies none.
SqlDialect DialectOfDriver(const QString& driverName);

// The Qt driver that reaches a database of the dialect.
QString DriverOfDialect(SqlDialect dialect);

} // namespace gul
