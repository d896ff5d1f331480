#pragma once

#include "gul/SqlDialect.h"

#include "db/ConnectTimeout.h"
#include "db/SessionSlot.h"

#include <QString>

namespace gul {

// Where the host's database is, as the application's settings give it. The password is not part
// of it: the application hands it over in memory when it connects.
struct DatabaseSettings {
    SqlDialect dialect = SqlDialect::Sqlite;
    // SQLite: the file. SQL Server, Oracle, Generic: the ODBC data source name or a full ODBC
    // connection string. InterBase: the database's path or alias on the server.
    QString database;
    // InterBase only; ODBC takes the server from its data source.
    QString hostName;
    int port = -1;
    QString userName;
    // How long opening a connection may wait for a server (Firebird, ODBC), in seconds; the
    // connection carries it in its connect options, so a report run's own connection has it too.
    int connectTimeoutSeconds = db::kDefaultConnectTimeoutSeconds;
    // How long a report run waits for a free connection on a server that has none (all of its
    // connections in use), in seconds; 0 fails at once.
    int freeConnectionWaitSeconds = db::SessionSlot::kDefaultFreeConnectionWaitSeconds;
};

} // namespace gul
