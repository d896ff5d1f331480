#pragma once

#include <QString>
#include <QStringList>

namespace sqlscript {

// The statements of an SQL script (the schemas and seeds under db/), split at each ";" that is
// outside a quoted text, a quoted name, a comment and a dollar-quoted body ($$...$$, PostgreSQL's
// function bodies). Comments are left out. Firebird's procedural blocks (SET TERM, a trigger body)
// are not split this way: give those to isql-fb.
QStringList SplitSqlScript(const QString& script);

} // namespace sqlscript
