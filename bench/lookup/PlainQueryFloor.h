#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

// One row of a lookup list, as text.
struct LookupRow {
    QString code;
    QString name;
};

// The floor under a lookup: its SQL run and read through a plain QSqlQuery, every value made
// text, nothing else.
class PlainQueryFloor {
public:
    // `sql` with named placeholders and their values; its first two columns are the code and
    // the name, under these names.
    PlainQueryFloor(QSqlDatabase database, QString sql, QVariantMap params, QString codeColumn,
                    QString nameColumn);

    // Every row; empty with `error` set when the query fails.
    QList<LookupRow> read(QString& error) const;
    // The rows of the same SQL whose code or name holds `text` (SQLite's LIKE, any case for
    // ASCII): what asking the database again for every key would cost. -1 on failure.
    int readHolding(const QString& text) const;

    // The same SQL narrowed by the placeholder :filtro, for the sqlite3 shell too.
    QString narrowedSql() const;
    QString sql() const { return sql_; }
    const QVariantMap& params() const { return params_; }

private:
    QSqlDatabase database_;
    QString sql_;
    QVariantMap params_;
    QString codeColumn_;
    QString nameColumn_;
};

// The rows whose code or name holds the text, in any case: the rule of the lookup dialog's
// filter, done on plain strings.
int countHolding(const QList<LookupRow>& rows, const QString& text);
