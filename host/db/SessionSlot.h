#pragma once

#include <QSqlDatabase>
#include <QString>

namespace db {

// The place on its server that the host's session connection holds, given over to a report run
// while the run reads: a server counts every connection against its limit (PostgreSQL's
// max_connections, 100 by default), and a clerk's host would otherwise hold two while a report
// runs, its session's and the run's own. The run's connection, on the run's thread, is the only
// one the host holds meanwhile; the session's is opened again, within its connect timeout, at its
// next use (a screen becoming active, a lookup's check), whether the run has ended or not.
//
// Only a connection its owner marks (MarkYieldable) is given over: a server connection the host
// opened itself and may open again. None that holds changes of its own not yet committed
// (AsideRead::HasUncommittedWork), which closing it would lose. All on the connection's thread.
class SessionSlot {
public:
    // How long a report run waits for a free connection on a server that has none, unless the
    // settings say otherwise.
    static constexpr int kDefaultFreeConnectionWaitSeconds = 60;

    static void MarkYieldable(const QSqlDatabase& connection);
    // As a run starts: closes the connection of that name, when it may be given over and is open
    // on this thread, for at most a second (a server that no longer answers has it cut). True
    // when it did.
    static bool Yield(const QString& connectionName);
    // Whether the connection is closed for a run and waits for its next use.
    static bool Yielded(const QSqlDatabase& connection);
    // Opens a connection that Yield closed, within its connect timeout; nothing for any other.
    // Empty when it is open (or was not given over); else what the user reads, as
    // OpenWithinConnectTimeout tells it, and the connection waits for its next use again.
    // `unanswered`, when given, tells whether the failure was the connect timeout.
    static QString Reclaim(QSqlDatabase& connection, bool* unanswered = nullptr);
    // The connection of that name on this thread, opened again first when Yield closed it;
    // raises EDatabaseError when it cannot be.
    static QSqlDatabase Reclaimed(const QString& connectionName);

    // The wait for a free connection that runs made from this connection keep
    // (database/free-connection-wait), carried on its driver; the default when none was set.
    static void SetFreeConnectionWait(const QSqlDatabase& connection, int seconds);
    static int FreeConnectionWaitOf(const QSqlDatabase& connection);
};

} // namespace db
