#pragma once

#include "gul/DatabaseSettings.h"

#include <QSqlDatabase>
#include <QString>

namespace gul {

// The Qt SQL connection behind a connection component: either one it opened itself from the
// settings, which it closes and removes when it lets go, or one someone else made and keeps (the
// application's, a test's), which it only names.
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

    bool Connected() const;
    // Empty while released.
    const QString& ConnectionName() const { return connectionName_; }
    QSqlDatabase Database() const;

private:
    QString ownName_;
    QString connectionName_;
    bool owned_ = false;
};

} // namespace gul
