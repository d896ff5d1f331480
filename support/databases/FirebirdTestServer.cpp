/*
 * Gives a test its connections to the running Firebird server. The constructor reads the server's
 * details once, and each open() builds a separate connection from them and hands its name to the
 * connection list for removal at the end.
 */
#include "FirebirdTestServer.h"

#include "ConnectionFile.h"

#include <QSqlError>

namespace testsupport {

FirebirdTestServer::FirebirdTestServer() : connections_(QStringLiteral("ksv-test-firebird"))
{
    // isValid() looks only at error_, so a failure that came without a message needs one here, or
    // the object would pass as valid.
    if (!readConnectionFile() && error_.isEmpty())
        error_ = QStringLiteral("The Firebird test server's connection file is incomplete");
}

FirebirdTestServer::~FirebirdTestServer() = default;

QString FirebirdTestServer::runDirectory()
{
    const QString fromEnvironment = qEnvironmentVariable("KSV_FB_RUN_DIR");
    // The variable and the compile-time macro share a name; an empty variable counts as unset.
    return fromEnvironment.isEmpty() ? QStringLiteral(KSV_FB_RUN_DIR) : fromEnvironment;
}

bool FirebirdTestServer::readConnectionFile()
{
    ServerConnection connection;
    const bool complete = readServerConnection(runDirectory(), QStringLiteral("Firebird"),
                                               "KSV_FB_PASSWORD", connection, error_);
    host_ = connection.host;
    port_ = connection.port;
    database_ = connection.database;
    user_ = connection.user;
    password_ = connection.password;
    return complete;
}

QSqlDatabase FirebirdTestServer::open()
{
    QSqlDatabase db = connections_.add(QStringLiteral("QIBASE"));
    db.setHostName(host_);
    db.setPort(port_);
    db.setDatabaseName(database_);
    db.setUserName(user_);
    db.setPassword(password_);
    // Connect options are applied when the connection opens, so they have to be set before open().
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    db.open();
    return db;
}

} // namespace testsupport
