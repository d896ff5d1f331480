#pragma once

#include <QString>
#include <QStringList>

class QSqlDatabase;

namespace testsupport {

// The statements of a plain SQL script (the SQLite schema and seeds under db/), split at each ";"
// that is outside a quoted text, a quoted name and a comment. A script with procedural blocks
// (Firebird's SET TERM, a trigger body) is not plain: give those to isql-fb.
QStringList splitSqlScript(const QString& script);

// Runs every statement of the UTF-8 script file at `path` on `database`, in order, stopping at the
// first failure; `error` then names the file and the failing statement.
bool runSqlScript(QSqlDatabase& database, const QString& path, QString* error);

// The absolute path of a file in the source tree, from a path relative to its root
// ("db/sqlite/schema.sql").
QString sourcePath(const QString& relative);

} // namespace testsupport
