#pragma once

#include <QMutex>
#include <QSqlDatabase>
#include <QWaitCondition>

#include <functional>
#include <memory>
#include <set>

class QThread;
struct sqlite3;

namespace db {

class OdbcStatementCancel;

// Stops, from another thread, what runs on one open connection, whatever the server does. On
// SQLite the statement is interrupted. On Firebird the server is asked to cancel the operation
// (the statement is abandoned on the server too); a server that does not answer (stopped, the
// network cut) would keep the reading thread waiting for ever, so when the operation has not
// ended shortly after, the connection is cut on the client's side, which the reading thread meets
// as a failure at once. Through ODBC the statement a cursor of its own runs (OdbcCursor) is
// cancelled (SQLCancel, which asks the server to stop it); as a server that answers nothing
// answers no cancel either, when the operation has not ended shortly after, the connection's
// sockets (ConnectionSocketsOf) are cut the same way. Other drivers are left to finish.
class StatementCanceller {
public:
    // How long a cancelled operation may take to end before its connection is cut.
    // Short, so that Cancelar answers at once: a connection so cut is only opened again.
    static constexpr int kAbortAfterMs = 100;

    // On the connection's thread, once it is open. A cancel that came before acts now.
    void watch(const QSqlDatabase& connection);
    // On the same thread, before the connection is closed: cancel no longer reaches it.
    void forget();
    // Safe from any thread. From another thread than the watched one it waits up to
    // kAbortAfterMs for the operation to end (forget) before cutting a Firebird connection.
    void cancel();

    // Runs `work` (a detach, a rollback) on the calling thread; when it has not returned within
    // `milliseconds`, cuts the connection of that name on the client's side so that it does. True
    // when it returned in time. No handle of the connection is held while `work` runs, so `work`
    // may remove it.
    static bool runBounded(const QString& connectionName, int milliseconds,
                           const std::function<void()>& work);

private:
    void interruptLocked();

    QMutex mutex_;
    QWaitCondition forgotten_;
    bool cancelled_ = false;
    bool watching_ = false;
    QThread* thread_ = nullptr;
    sqlite3* sqlite_ = nullptr;
    unsigned int firebird_ = 0;       // the Firebird client's attachment handle
    std::set<unsigned long> sockets_; // an ODBC connection's, by inode
    std::shared_ptr<OdbcStatementCancel> odbc_;
};

} // namespace db
