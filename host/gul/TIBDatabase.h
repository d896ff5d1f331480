#pragma once

#include "gul/DatabaseSettings.h"
#include "gul/SqlConnectionComponent.h"

#include <QSqlDatabase>
#include <QString>

namespace gul {

// The host's Firebird database (the InterBase dialect), reached through Qt's InterBase driver.
class TIBDatabase : public SqlConnectionComponent {
    Q_OBJECT

public:
    explicit TIBDatabase(QObject* owner = nullptr);

    // Opens a connection of its own to the server and database of the settings, whatever dialect
    // they name. Raises db::EDatabaseError when the database cannot be opened.
    void Open(const DatabaseSettings& settings, const QString& password);
    // Runs through a QIBASE connection that someone else made and keeps.
    void Attach(const QString& connectionName);

    QSqlDatabase Database() const { return link().Database(); }
};

} // namespace gul
