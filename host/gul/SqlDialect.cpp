#include "gul/SqlDialect.h"

namespace gul {

SqlDialect DialectOfDriver(const QString& driverName)
{
    if (driverName == QLatin1String("QSQLITE"))
        return SqlDialect::Sqlite;
    if (driverName == QLatin1String("QIBASE"))
        return SqlDialect::InterBase;
    return SqlDialect::Generic;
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
        break;
    }
    return QStringLiteral("QODBC");
}

} // namespace gul
