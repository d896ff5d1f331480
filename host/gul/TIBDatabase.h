#pragma once

#include "gul/DatabaseSettings.h"
#include "gul/SqlConnectionLink.h"

#include <QObject>
#include <QString>

namespace gul {

// The host's Firebird database (the InterBase dialect), reached through Qt's InterBase driver.
class TIBDatabase : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Connected READ Connected)
    Q_PROPERTY(QString ConnectionName READ ConnectionName)

public:
    explicit TIBDatabase(QObject* owner = nullptr);

    // Opens a connection of its own to the server and database of the settings, whatever dialect
    // they name. Raises db::EDatabaseError when the database cannot be opened.
    void Open(const DatabaseSettings& settings, const QString& password);
    // Runs through a QIBASE connection that someone else made and keeps.
    void Attach(const QString& connectionName);
    void Close();

    // After a statement failed: true when the server is gone, and the connection is then closed
    // until Reconnect opens it again (the next use). See SqlConnectionLink.
    bool CloseIfLost() { return link_.CloseIfLost(); }
    QString LostMessage() const { return link_.LostMessage(); }
    void Reconnect() { link_.Reconnect(); }
    bool ReconnectAfterLoss() { return link_.ReconnectAfterLoss(); }

    // Also while lost and waiting for Reconnect.
    bool Connected() const { return link_.Connected(); }
    const QString& ConnectionName() const { return link_.ConnectionName(); }
    QSqlDatabase Database() const { return link_.Database(); }

private:
    SqlConnectionLink link_;
};

} // namespace gul
