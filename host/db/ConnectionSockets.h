#pragma once

#include <QSqlDatabase>

#include <set>

namespace db {

// The TCP sockets of an open connection to a server, by inode, noted on its driver as it opened
// (OpenWithinConnectTimeout, through ODBC): what a cancel cuts when nothing else reaches the
// statement (StatementCanceller). Empty for a connection none was noted for.
void NoteConnectionSockets(const QSqlDatabase& connection, const std::set<unsigned long>& inodes);
std::set<unsigned long> ConnectionSocketsOf(const QSqlDatabase& connection);

} // namespace db
