#pragma once

#include "gul/DatabaseSettings.h"
#include "gul/SqlConnectionLink.h"
#include "gul/SqlDialect.h"

#include <QObject>
#include <QString>

namespace gul {

// The host's general connection: SQLite, the embedded default, or an ODBC source (SQL Server,
// Oracle, PostgreSQL, another). It knows which of them it speaks, so the queries that run through
// it pick their text: the settings name it, and for an ODBC source they leave open (`odbc`) the
// server the driver reports decides (DialectOfServer).
class TADOConnection : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Connected READ Connected)
    Q_PROPERTY(QString ConnectionName READ ConnectionName)

public:
    explicit TADOConnection(QObject* owner = nullptr);

    // Opens a connection of its own; the dialect of the settings must not be InterBase, which
    // goes through TIBDatabase. Raises db::EDatabaseError when the database cannot be opened.
    void Open(const DatabaseSettings& settings, const QString& password);
    // Runs through a Qt connection that someone else made and keeps, speaking that dialect (for
    // Generic, the one its server turns out to speak).
    void Attach(const QString& connectionName, SqlDialect dialect);
    void Close();

    // After a statement failed: true when the server is gone, and the connection is then closed
    // until Reconnect opens it again (the next use). See SqlConnectionLink.
    bool CloseIfLost() { return link_.CloseIfLost(); }
    QString LostMessage() const { return link_.LostMessage(); }
    void Reconnect() { link_.Reconnect(); }
    bool ReconnectAfterLoss() { return link_.ReconnectAfterLoss(); }

    bool Connected() const { return link_.Connected(); }
    SqlDialect Dialect() const { return dialect_; }
    const QString& ConnectionName() const { return link_.ConnectionName(); }

private:
    SqlConnectionLink link_;
    SqlDialect dialect_ = SqlDialect::Sqlite;
};

} // namespace gul
