/*
 * Appends the driver's read-only flag to a connection's options after a semicolon, or alone when
 * there are none, and doesn't add it twice.
 */
#include "db/SqliteReadOnly.h"

#include <QLatin1Char>

namespace db {

QString ReadOnlySqliteOptions(const QString& options)
{
    const QString readOnly = QStringLiteral("QSQLITE_OPEN_READONLY");
    if (options.contains(readOnly))
        return options;
    return options.isEmpty() ? readOnly : options + QLatin1Char(';') + readOnly;
}

} // namespace db
