#pragma once

#include <QList>
#include <QString>

// The `:NAME` placeholders of an SQL text. Every driver is handed the positional form (`?`),
// so repeated names and drivers that only emulate named placeholders bind alike.

namespace db {

struct SqlPlaceholder {
    QString name;
    qsizetype position = 0; // of the colon
    qsizetype length = 0;   // colon included
};

// The placeholders in the order they stand, repeats included. Quoted texts and identifiers,
// comments, `::` casts and dollar-quoted bodies hold none.
QList<SqlPlaceholder> FindPlaceholders(const QString& sql);

// The text with each of the placeholders replaced by `?`.
QString ToPositional(const QString& sql, const QList<SqlPlaceholder>& placeholders);

} // namespace db
