#pragma once

#include "gul/DatabaseSettings.h"

#include <QSqlDatabase>
#include <QString>

namespace gul {

// The Qt SQL connection behind a connection component: either one it opened itself from the
// settings, which it closes and removes when it lets go, or one someone else made and keeps (the
// application's, a test's), which it only names. A Firebird or ODBC connection whose server went
// away (stopped, restarted, the network down) is closed when a failure shows it lost and opened
// again at its next use, so the host goes on once the server is back.
class SqlConnectionLink {
public:
    // `ownName` is the Qt connection name for the connection it opens itself.
    explicit SqlConnectionLink(QString ownName);
    ~SqlConnectionLink();
    SqlConnectionLink(const SqlConnectionLink&) = delete;
    SqlConnectionLink& operator=(const SqlConnectionLink&) = delete;

    // Raises db::EDatabaseError, with the driver's reason, when the database cannot be opened.
    void Open(const DatabaseSettings& settings, const QString& password);
    void Attach(const QString& connectionName);
    void Release();

    // After a statement failed on the connection: true when the connection itself is lost (the
    // link asks the server with a trivial query; Firebird tells so by the code -902), or when
    // the server does not answer that query within the connect timeout (it is then cancelled
    // and the connection cut); the connection is then closed and waits for Reconnect. False
    // while the server answers.
    bool CloseIfLost();
    // What to tell the user once CloseIfLost found the connection lost, in Portuguese.
    QString LostMessage() const;
    // Opens a connection that CloseIfLost closed, or that a report run took the place of
    // (db::SessionSlot); nothing for any other. Raises
    // db::EDatabaseError, with the driver's reason, while the database cannot be reached.
    void Reconnect();
    // At once after CloseIfLost found the connection gone (a server restarted, the network back):
    // opens it again when the server answered the check and the connection held no changes of
    // its own, which a new connection would not have. True when it is open again, for the failed
    // statement to be run once more; false, the connection still lost, otherwise.
    bool ReconnectAfterLoss();

    // Open, or lost and waiting for Reconnect: the host is still connected to that database.
    bool Connected() const;
    // Empty while released.
    const QString& ConnectionName() const { return connectionName_; }
    QSqlDatabase Database() const;

private:
    void reclaim(QSqlDatabase& database);

    QString ownName_;
    QString connectionName_;
    bool owned_ = false;
    bool lost_ = false;
    int unansweredSeconds_ = 0; // the trivial query's wait, when it went unanswered
};

} // namespace gul
