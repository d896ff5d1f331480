#pragma once

#include "Samples.h"

#include <QString>
#include <QVariantMap>

#include <optional>

// The floor of a query alone: the sqlite3 shell running it again and again on the same file,
// output thrown away, each run timed by the shell's own timer (user + system time: one thread,
// busy from start to end).
class SqliteShellFloor {
public:
    explicit SqliteShellFloor(QString databaseFile) : file_(std::move(databaseFile)) {}

    // Nothing, with `error` set, when the shell is missing or refuses the query.
    std::optional<Samples> time(const QString& sql, const QVariantMap& params, int repetitions,
                                QString& error) const;

private:
    QString file_;
};
