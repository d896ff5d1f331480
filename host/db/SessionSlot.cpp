/*
 * Closes a session's connection for a while and opens it again on demand. The state lives in
 * dynamic properties of the connection's driver, so it outlasts the close and is found from any
 * copy of the QSqlDatabase. Yield needs the mark MarkYieldable sets and leaves its own, which
 * Reclaim clears once the connection is open again.
 */
#include "db/SessionSlot.h"

#include "db/AsideRead.h"
#include "db/ConnectTimeout.h"
#include "db/EDatabaseError.h"
#include "db/StatementCanceller.h"

#include <QSqlDriver>

namespace db {

namespace {

// On the connection's driver, which each connection has of its own.
constexpr char kYieldable[] = "ksvYieldable";
constexpr char kYielded[] = "ksvYielded";
constexpr char kFreeConnectionWait[] = "ksvFreeConnectionWait";

// How long closing an idle connection may wait for its server.
constexpr int kCloseBoundMs = 1000;

bool flag(const QSqlDatabase& connection, const char* name)
{
    return connection.isValid() && connection.driver()->property(name).toBool();
}

} // namespace

void SessionSlot::MarkYieldable(const QSqlDatabase& connection)
{
    // An SQLite connection holds no place on a server, so closing it would free nothing.
    if (connection.isValid() && connection.driverName() != QLatin1String("QSQLITE"))
        connection.driver()->setProperty(kYieldable, true);
}

bool SessionSlot::Yield(const QString& connectionName)
{
    // The false keeps Qt from opening a closed connection during the lookup.
    QSqlDatabase connection = QSqlDatabase::database(connectionName, false);
    if (!flag(connection, kYieldable) || !connection.isOpen() ||
        AsideRead::HasUncommittedWork(connection))
        return false;
    connection.driver()->setProperty(kYielded, true);
    StatementCanceller::runBounded(connectionName, kCloseBoundMs,
                                   [&connection] { connection.close(); });
    return true;
}

bool SessionSlot::Yielded(const QSqlDatabase& connection)
{
    // Both conditions count: a connection opened again by other means may still carry the mark.
    return flag(connection, kYielded) && !connection.isOpen();
}

QString SessionSlot::Reclaim(QSqlDatabase& connection, bool* unanswered)
{
    if (!Yielded(connection))
        return {};
    // A failure returns before the mark is cleared, so the next use tries again.
    if (QString failure = OpenWithinConnectTimeout(connection, nullptr, unanswered);
        !failure.isEmpty())
        return failure;
    connection.driver()->setProperty(kYielded, false);
    return {};
}

QSqlDatabase SessionSlot::Reclaimed(const QString& connectionName)
{
    // Looked up without opening, so that the open goes through Reclaim and its timeout.
    QSqlDatabase connection = QSqlDatabase::database(connectionName, false);
    if (const QString failure = Reclaim(connection); !failure.isEmpty())
        throw EDatabaseError(failure);
    return connection;
}

void SessionSlot::SetFreeConnectionWait(const QSqlDatabase& connection, int seconds)
{
    if (connection.isValid())
        connection.driver()->setProperty(kFreeConnectionWait, seconds);
}

int SessionSlot::FreeConnectionWaitOf(const QSqlDatabase& connection)
{
    if (!connection.isValid())
        return kDefaultFreeConnectionWaitSeconds;
    bool set = false;
    // The flag tells an unset property from a stored 0: 0 is returned as 0, an unset one gives 60.
    const int seconds = connection.driver()->property(kFreeConnectionWait).toInt(&set);
    return set ? seconds : kDefaultFreeConnectionWaitSeconds;
}

} // namespace db
