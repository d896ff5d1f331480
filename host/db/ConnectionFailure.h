#pragma once

#include <QSqlError>
#include <QString>

namespace db {

// What the user reads when a database cannot be opened: "Não foi possível conectar ao banco de
// dados <name>: <reason>". For what ODBC and its drivers and the Firebird client commonly answer
// (no such data source, a driver that cannot be loaded, user or password refused, no server at
// that address, an unknown host, no such database file) the reason is a Portuguese sentence with
// the driver's own words after it; otherwise the driver's text.
QString ConnectionFailureMessage(const QString& databaseName, const QSqlError& error);
// The same with a reason of the caller's own.
QString ConnectionFailureMessage(const QString& databaseName, const QString& reason);

// Whether the server refused the connection because every connection it takes is in use
// (PostgreSQL's "sorry, too many clients already" and the other answers of its SQLSTATE 53300,
// Firebird's "Maximum user count exceeded"): a wait may get one. ConnectionFailureMessage then
// says so, and what to do, with NoFreeConnectionReason.
bool NoFreeConnection(const QSqlError& error);
QString NoFreeConnectionReason(const QString& driverText);

// A server that did not answer within the connect timeout: "o servidor do banco de dados não
// respondeu em N s", the driver's words after it as the detail.
QString ConnectTimeoutReason(int seconds, const QString& driverText);

// The database's name as it may be shown: an ODBC connection string loses the value of its
// password attribute, which a settings file may hold (WithoutPasswords).
QString ShownDatabaseName(const QString& databaseName);
// The text with the value of every password attribute it holds as "***": PWD, Password or Passwd
// in any case, blanks around the name and the "=", the name or the value in braces ("{a;b}}c}"),
// wherever it stands in the text (a connection string, a driver's message that repeats one).
QString WithoutPasswords(const QString& text);
// Whether the text holds such an attribute.
bool HoldsPassword(const QString& text);

} // namespace db
