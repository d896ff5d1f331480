/*
 * Coordinates the connection's thread, which goes through enter, beginExecute, endExecute and
 * leave, with a thread that calls cancel. One mutex guards the flags they share. A cancel sets
 * cancelled_ and, if the statement is executing, starts a detached thread for SQLCancel;
 * endExecute and leave wait on ended_ until that thread reports back.
 */
#include "db/OdbcStatementCancel.h"

#include "db/NewServerSockets.h"

#include <QSqlDriver>
#include <QVariant>

#include <sql.h>

#include <thread>

Q_DECLARE_METATYPE(std::shared_ptr<db::OdbcStatementCancel>)

namespace db {

namespace {

// On the connection's driver, which each connection has of its own.
constexpr char kCancel[] = "ksvOdbcStatementCancel";

// How long leaving a statement waits for a cancel under way before cutting its request's socket,
// and then for the cancel to return.
constexpr auto kCancelAnswerWait = std::chrono::milliseconds(300);
constexpr auto kCancelEndWait = std::chrono::milliseconds(1000);

} // namespace

std::shared_ptr<OdbcStatementCancel> OdbcStatementCancel::of(const QSqlDatabase& connection)
{
    QSqlDriver* driver = connection.driver();
    if (connection.driverName() != QLatin1String("QODBC") || !driver || !connection.isOpen())
        return {};
    const QVariant noted = driver->property(kCancel);
    if (noted.canConvert<std::shared_ptr<OdbcStatementCancel>>())
        return noted.value<std::shared_ptr<OdbcStatementCancel>>();
    auto made = std::make_shared<OdbcStatementCancel>();
    driver->setProperty(kCancel, QVariant::fromValue(made));
    return made;
}

void OdbcStatementCancel::enter(void* statement)
{
    const std::lock_guard lock(mutex_);
    statement_ = statement;
    executing_ = false;
    cancelled_ = false;
}

bool OdbcStatementCancel::beginExecute()
{
    const std::lock_guard lock(mutex_);
    // Test and mark share one lock: a cancel either came earlier and stops the execution here, or
    // comes later and finds executing_ set.
    if (cancelled_)
        return false;
    executing_ = true;
    return true;
}

bool OdbcStatementCancel::endExecute()
{
    std::unique_lock lock(mutex_);
    // Cleared before the wait, which releases the mutex: a cancel arriving meanwhile then starts
    // no SQLCancel.
    executing_ = false;
    return waitForCancel(lock) && !cancelled_;
}

bool OdbcStatementCancel::mayCall()
{
    const std::lock_guard lock(mutex_);
    return !cancelled_;
}

bool OdbcStatementCancel::leave()
{
    std::unique_lock lock(mutex_);
    statement_ = nullptr;
    executing_ = false;
    return waitForCancel(lock);
}

bool OdbcStatementCancel::waitForCancel(std::unique_lock<std::mutex>& lock)
{
    // Returns at once when no cancel is under way. Otherwise the two waits add up to at most about
    // 300 + 1000 ms.
    if (ended_.wait_for(lock, kCancelAnswerWait, [this] { return !cancelling_; }))
        return true;
    if (sockets_)
        NewServerSockets::shutDown(sockets_->opened());
    // One left behind still holds the statement, which must stay unfreed.
    return ended_.wait_for(lock, kCancelEndWait, [this] { return !cancelling_; });
}

void OdbcStatementCancel::cancel()
{
    const std::lock_guard lock(mutex_);
    if (!statement_ || cancelled_)
        return;
    cancelled_ = true;
    if (!executing_)
        return;
    cancelling_ = true;
    // Made before the thread starts, so the socket SQLCancel opens counts as new.
    sockets_ = std::make_unique<NewServerSockets>();
    // The handle is copied, since leave may clear statement_ before the thread runs.
    std::thread([self = shared_from_this(), statement = statement_] {
        self->run(statement);
    }).detach();
}

void OdbcStatementCancel::run(void* statement)
{
    // Called without the mutex, or the waits in waitForCancel could not time out while the server
    // is silent.
    SQLCancel(static_cast<SQLHSTMT>(statement));
    const std::lock_guard lock(mutex_);
    cancelling_ = false;
    ended_.notify_all();
}

} // namespace db
