#pragma once

#include <QString>
#include <QStringList>

class QSqlDatabase;

namespace testsupport {

// Runs every statement of the UTF-8 script file at `path` on `database`, in order, stopping at the
// first failure; `error` then names the file and the failing statement.
bool runSqlScript(QSqlDatabase& database, const QString& path, QString* error);

// The absolute path of a file in the source tree, from a path relative to its root
// ("db/sqlite/schema.sql").
QString sourcePath(const QString& relative);

} // namespace testsupport
