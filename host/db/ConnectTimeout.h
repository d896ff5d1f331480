#pragma once

#include <QSqlDatabase>
#include <QString>

namespace db {

class OpenCanceller;

// How long opening a connection to a database server may wait for the server, unless the
// settings say otherwise.
inline constexpr int kDefaultConnectTimeoutSeconds = 10;

// The connect option that carries a connect timeout of `seconds` for the driver: ODBC's login
// timeout (SQL_ATTR_LOGIN_TIMEOUT, which the ODBC driver applies itself), Firebird's connect
// timeout by its DPB name (ISC_DPB_CONNECT_TIMEOUT; Qt's driver does not hand it to the client,
// OpenWithinConnectTimeout applies it). Empty for SQLite, which has no server.
QString ConnectTimeoutOption(const QString& driverName, int seconds);
// The connect timeout a connection's connect options carry, in seconds; 0 when none.
int ConnectTimeoutOf(const QSqlDatabase& connection);

// Opens the connection on the calling thread, within its connect timeout: a Firebird server that
// has not answered by then (stopped, the network cut) has the connection's socket cut, which
// ends the client's wait at once; an ODBC driver ends its own wait. Empty when it opened; else
// what the user reads: "Não foi possível conectar ao banco de dados <name>: ...", with "o
// servidor do banco de dados não respondeu em N s" and the driver's words as the detail when it
// was the timeout (ConnectionFailureMessage for any other failure). A `canceller` given may stop
// the open from another thread. `unanswered`, when given, tells whether the failure was the
// timeout.
QString OpenWithinConnectTimeout(QSqlDatabase& connection, OpenCanceller* canceller = nullptr,
                                 bool* unanswered = nullptr);

} // namespace db
