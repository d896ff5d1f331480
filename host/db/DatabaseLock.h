#pragma once

#include "db/EDatabaseError.h"

#include <QString>

namespace db {

// A database another connection keeps locked past the wait for it: the same words wherever the
// host meets it (signing in, a lookup, a report run), after what it was doing.
QString DatabaseLockedReason();

// SQLite's SQLITE_BUSY (5) and SQLITE_LOCKED (6), extended codes included.
bool IsSqliteLockCode(int code);

// How long SQLite itself waits for a lock at each try (the connections' busy timeout), and how
// long a read that still meets one is tried again before the lock is told.
inline constexpr int kSqliteBusyTimeoutMs = 2000;
inline constexpr int kLockedReadRetryMs = 6000;
inline constexpr int kLockedReadPauseMs = 100;

// A statement that could not run because the database was locked; the message is the full one.
class EDatabaseLocked : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

} // namespace db
