#pragma once

#include "db/TParams.h"
#include "qr/ReportDefinition.h"

#include <QString>
#include <QVariantMap>

// The scripts with which the plainest programs run a report's query with the values the screen
// binds, as the floors of the query phase: the sqlite3 shell, Firebird's isql, PostgreSQL's psql
// and unixODBC's isql. Each script
// sends the rows to /dev/null and has the program time the statement itself.
namespace bench {

// The values as the kit binds them on SQLite, by placeholder name: date-times as ISO text, the
// rest as their text.
QVariantMap boundValues(const db::TParams& params);

// sqlite3 -batch FILE <script: the values through `.parameter set`, bound as the kit binds them
// (date-times as the ISO text it writes); `.timer on` prints "Run Time: real S ...".
QString sqliteShellScript(const QString& sql, const db::TParams& params);

// sqlite3 -csv -batch FILE <script: the report's query narrowed to the cells the CSV export
// writes (each group's code and name, then the columns, in its order), every row written to
// `outPath` with a header line, ';' between fields.
QString sqliteCsvScript(const qr::ReportDefinition& report, const QString& sql,
                        const db::TParams& params, const QString& outPath);

// isql-fb -q -i script DSN: isql binds nothing, so each placeholder becomes the literal of its
// value (date-times as TIMESTAMP literals); `SET STATS ON` prints "Elapsed time= S sec".
QString isqlScript(const QString& sql, const db::TParams& params);

// The query with each placeholder as the literal of its value (as for isql-fb; PostgreSQL reads
// the same literals), on one line: psql's \copy and unixODBC's isql take a statement a line.
QString inlinedOneLine(const QString& sql, const db::TParams& params);

// psql -X -q -f script: the query's rows written by psql's \copy to `outPath` as CSV, ';'
// between fields, with a header line.
QString psqlCopyScript(const QString& sql, const db::TParams& params, const QString& outPath);

} // namespace bench
