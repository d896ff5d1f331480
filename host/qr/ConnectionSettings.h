#pragma once

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QString>

namespace db {
class OpenCanceller;
}

namespace qr {

// What it takes to open a connection of one's own to a database the host is connected to: a
// report runs on its own connection on its own thread, and Qt connections cannot cross threads.
// The password is kept only to open that connection; nothing here writes it anywhere.
class ConnectionSettings {
public:
    ConnectionSettings() = default;
    static ConnectionSettings of(const QSqlDatabase& database);

    const QString& driverName() const { return driverName_; }
    const QString& databaseName() const { return databaseName_; }
    // The dialect a report's query is chosen by: "sqlite", "firebird"; through ODBC the server the
    // driver reported when the connection opened: "postgresql", "mssql", "oracle", else
    // "default".
    QString dialect() const;

    // The Qt connection these settings were taken from (the host's session), whose place on the
    // server a run may take while it reads (db::SessionSlot).
    const QString& sessionName() const { return sessionName_; }
    // How long a run waits for a free connection on a server that has none, in seconds.
    int freeConnectionWaitSeconds() const { return freeConnectionWaitSeconds_; }

    // Adds and opens a connection of that name on the calling thread, within the host
    // connection's connect timeout; throws ReportError with the driver's reason when it cannot be
    // opened, `noFreeConnection` (when given) telling whether the server had no free connection
    // (db::NoFreeConnection). `canceller` may stop the open from another thread.
    QSqlDatabase open(const QString& connectionName, db::OpenCanceller* canceller = nullptr,
                      bool* noFreeConnection = nullptr) const;

private:
    QString driverName_;
    QString databaseName_;
    QString hostName_;
    int port_ = -1;
    QString userName_;
    QString password_;
    QString connectOptions_;
    QSqlDriver::DbmsType server_ = QSqlDriver::UnknownDbms;
    QString sessionName_;
    int freeConnectionWaitSeconds_ = 0;
};

} // namespace qr
