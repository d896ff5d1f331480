#pragma once

#include <QString>
#include <QStringList>

namespace sampledata {

// The statements of db/sqlite/schema.sql and db/postgresql/schema.sql, which the generator
// carries inside it.
QStringList sqliteSchema();
QStringList postgresqlSchema();

// An insert that brings an existing row of the same key to the given values instead of failing:
// Firebird's own form, else the one SQLite and PostgreSQL share. Parameters: the key columns,
// then the others, in order.
QString upsert(bool firebird, const QString& table, const QStringList& keys,
               const QStringList& others);

// One row each. Parameters: id, company, number, kind, due, net value in cents, status, history.
QString insertTitle();
// Parameters: title id, sequence, branch, cost centre, part in hundredths of a percent, amount
// in cents.
QString insertShare();

// The same rows, as many as a JSON array of arrays holds, the one parameter (SQLite).
QString insertTitlesFromJson();
QString insertSharesFromJson();

} // namespace sampledata
