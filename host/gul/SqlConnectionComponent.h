#pragma once

#include "gul/SqlConnectionLink.h"

#include <QObject>
#include <QString>

namespace gul {

// What the host's connection components (TADOConnection, TIBDatabase) share: the Qt SQL
// connection behind them (a SqlConnectionLink), whether it is open, its name for the queries that
// run through it, and the way back after the server went away. Each component says how it opens.
class SqlConnectionComponent : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Connected READ Connected)
    Q_PROPERTY(QString ConnectionName READ ConnectionName)

public:
    void Close() { link_.Release(); }

    // After a statement failed: true when the server is gone, and the connection is then closed
    // until Reconnect opens it again (the next use). See SqlConnectionLink.
    bool CloseIfLost() { return link_.CloseIfLost(); }
    QString LostMessage() const { return link_.LostMessage(); }
    void Reconnect() { link_.Reconnect(); }
    bool ReconnectAfterLoss() { return link_.ReconnectAfterLoss(); }

    // Also while lost and waiting for Reconnect.
    bool Connected() const { return link_.Connected(); }
    const QString& ConnectionName() const { return link_.ConnectionName(); }

protected:
    // `kind` names the connections it opens itself: "gul.<kind>.<address>".
    SqlConnectionComponent(QObject* owner, const QString& kind);

    SqlConnectionLink& link() { return link_; }
    const SqlConnectionLink& link() const { return link_; }

private:
    SqlConnectionLink link_;
};

} // namespace gul
