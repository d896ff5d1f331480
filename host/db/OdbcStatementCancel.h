#pragma once

#include <QSqlDatabase>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace db {

class NewServerSockets;

// The statement an ODBC connection of Qt's driver is running, for a cancel from another thread:
// SQLCancel, which asks the server to stop the statement (psqlODBC sends PostgreSQL's cancel
// request while a statement executes). The cancel runs on a thread of its own, so that the one
// cancelling never waits on a driver: a server that answers nothing keeps a cancel request
// waiting for ever. One of these is noted on each connection's driver, made on the connection's
// thread (StatementCanceller::watch, OdbcCursor), and shared by whoever holds it.
class OdbcStatementCancel : public std::enable_shared_from_this<OdbcStatementCancel> {
public:
    // The one of an open connection of Qt's ODBC driver, made at the first call; null for any
    // other connection. On the connection's thread.
    static std::shared_ptr<OdbcStatementCancel> of(const QSqlDatabase& connection);

    OdbcStatementCancel() = default;
    OdbcStatementCancel(const OdbcStatementCancel&) = delete;
    OdbcStatementCancel& operator=(const OdbcStatementCancel&) = delete;

    // The statement handle (SQLHSTMT) a cancel reaches from now on, on the connection's thread.
    void enter(void* statement);
    // Before the statement is freed: no cancel reaches it any more, and one under way is waited
    // for. A cancel whose request the server leaves unanswered has the socket of that request
    // cut after a short wait. False when it still had not returned after that: the statement
    // must then be left unfreed.
    bool leave();
    // From any thread: SQLCancel on the statement entered, on a thread of its own that holds
    // this object until it returns; nothing when no statement is entered or a cancel is under
    // way.
    void cancel();

private:
    void run(void* statement);

    std::mutex mutex_;
    std::condition_variable ended_;
    void* statement_ = nullptr;
    bool cancelling_ = false;
    std::unique_ptr<NewServerSockets> sockets_; // the process's before the cancel's request
};

} // namespace db
