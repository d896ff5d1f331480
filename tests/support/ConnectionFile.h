#pragma once

#include <QHash>
#include <QString>

namespace testsupport {

// The `key=value` lines of a test server's connection file (tools/firebird/start-server.sh,
// tools/postgresql/start-server.sh write one in their run folder); `#` starts a comment. False,
// with `error` set, when the file cannot be read.
bool readConnectionFile(const QString& path, QHash<QString, QString>& values, QString& error);

} // namespace testsupport
