#pragma once

#include <QString>
#include <QStringList>

namespace db {

// The statements of a plain SQL script (the SQLite schema and seeds under db/), split at each ";"
// that is outside a quoted text, a quoted name and a comment. A script with procedural blocks
// (Firebird's SET TERM, a trigger body) is not plain: give those to isql-fb.
QStringList SplitSqlScript(const QString& script);

} // namespace db
