#pragma once

#include <QSqlDatabase>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace db {

class NewServerSockets;

// The statement an ODBC connection of Qt's driver is running, for a cancel from another thread:
// SQLCancel, which asks the server to stop the statement (psqlODBC sends PostgreSQL's cancel
// request while a statement executes). It is called only while the statement executes: on a
// statement that is fetching, or between calls, psqlODBC's SQLCancel closes the statement's
// result under the thread that reads it, which then crashes. A cancel at any other time only
// stops the statement's further calls (mayCall); a fetch waiting on its server is cut with the
// connection's sockets (StatementCanceller). The cancel runs on a thread of its own, so that the
// one cancelling never waits on a driver: a server that answers nothing keeps a cancel request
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
    // Around SQLExecute, on the connection's thread: a cancel meanwhile calls SQLCancel.
    // beginExecute is false when the statement was cancelled already; endExecute waits for a
    // cancel under way (as leave does) and is false when the statement was cancelled.
    bool beginExecute();
    bool endExecute();
    // False once the statement was cancelled: it must not call its driver again.
    bool mayCall();
    // Before the statement is freed: no cancel reaches it any more, and one under way is waited
    // for. A cancel whose request the server leaves unanswered has the socket of that request
    // cut after a short wait. False when it still had not returned after that: the statement
    // must then be left unfreed.
    bool leave();
    // From any thread: the statement entered is cancelled; while it executes, by SQLCancel on a
    // thread of its own that holds this object until it returns. Nothing when no statement is
    // entered or it was cancelled already.
    void cancel();

private:
    void run(void* statement);
    // With the mutex held: waits for a cancel under way, cutting its request's socket after a
    // short wait; false when it still had not returned after that.
    bool waitForCancel(std::unique_lock<std::mutex>& lock);

    std::mutex mutex_;
    std::condition_variable ended_;
    void* statement_ = nullptr;
    bool executing_ = false;
    bool cancelled_ = false;                    // the statement entered
    bool cancelling_ = false;                   // SQLCancel under way
    std::unique_ptr<NewServerSockets> sockets_; // the process's before the cancel's request
};

} // namespace db
