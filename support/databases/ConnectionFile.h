#pragma once

#include <QHash>
#include <QString>

namespace testsupport {

// The `key=value` lines of a test server's connection file (tools/firebird/start-server.sh,
// tools/postgresql/start-server.sh write one in their run folder); `#` starts a comment. False,
// with `error` set, when the file cannot be read.
bool readConnectionFile(const QString& path, QHash<QString, QString>& values, QString& error);

// What every test server's connection file gives: where it listens, its database and user, and
// the password (from the variable `passwordVariable`, else from the file), with the file's other
// values for what a server adds.
struct ServerConnection {
    QString host;
    int port = -1;
    QString database;
    QString user;
    QString password;
    QHash<QString, QString> values;
};

// Reads RUN_DIR/connection of the test server `serverName` ("Firebird", "PostgreSQL"). False, with
// `error` set, when the file cannot be read, has no password, or lacks one of the four details
// (then `error` stays empty, for the caller to word).
bool readServerConnection(const QString& runDirectory, const QString& serverName,
                          const char* passwordVariable, ServerConnection& connection,
                          QString& error);

} // namespace testsupport
