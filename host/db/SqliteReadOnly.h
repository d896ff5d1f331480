#pragma once

#include <QString>

namespace db {

// An SQLite connection's options with read-only opening added: a connection that only reads
// cannot change the file, and SQLite makes no empty file where the database was expected.
QString ReadOnlySqliteOptions(const QString& options);

} // namespace db
