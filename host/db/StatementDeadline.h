#pragma once

#include "db/StatementCanceller.h"
#include "db/Watchdog.h"

#include <QSqlDatabase>

#include <chrono>

namespace db {

// Bounds in time what runs on one open connection on the calling thread while it lives: past
// `limit` the operation is cancelled through a StatementCanceller, so a Firebird server that
// stopped answering has the statement abandoned and, when it does not answer the cancel either,
// the connection cut on this side; the waiting call then fails at once. On SQLite the statement
// is interrupted; other drivers are left to finish.
class StatementDeadline {
public:
    StatementDeadline(const QSqlDatabase& connection, std::chrono::milliseconds limit);
    ~StatementDeadline();
    StatementDeadline(const StatementDeadline&) = delete;
    StatementDeadline& operator=(const StatementDeadline&) = delete;

    // Whether the limit passed and the operation was cancelled.
    bool expired() const { return watchdog_.expired(); }

private:
    StatementCanceller canceller_;
    Watchdog watchdog_;
};

} // namespace db
