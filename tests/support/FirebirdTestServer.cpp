/*
 * Gives tests connections to a running Firebird server. The constructor reads the server's
 * connection file once into the members, and open() uses those values for each connection it
 * makes. A failure while reading is kept as text in error_ instead of being thrown.
 */
#include "FirebirdTestServer.h"

#include "ConnectionFile.h"

#include <QDir>
#include <QHash>
#include <QSqlError>

namespace testsupport {

FirebirdTestServer::FirebirdTestServer() : connections_(QStringLiteral("ksv-test-firebird"))
{
    // An unreadable file and a missing password set their own error_; a missing host, port,
    // database or user only returns false, so the general text is filled in here.
    if (!readConnectionFile() && error_.isEmpty())
        error_ = QStringLiteral("The Firebird test server's connection file is incomplete");
}

FirebirdTestServer::~FirebirdTestServer() = default;

QString FirebirdTestServer::runDirectory()
{
    const QString fromEnvironment = qEnvironmentVariable("KSV_FB_RUN_DIR");
    return fromEnvironment.isEmpty() ? QStringLiteral(KSV_FB_RUN_DIR) : fromEnvironment;
}

bool FirebirdTestServer::readConnectionFile()
{
    QHash<QString, QString> values;
    if (!testsupport::readConnectionFile(
            QDir(runDirectory()).filePath(QStringLiteral("connection")), values, error_)) {
        error_.prepend(QStringLiteral("No Firebird test server: "));
        return false;
    }

    host_ = values.value(QStringLiteral("host"));
    bool portIsNumber = false;
    // A missing or non-numeric port yields 0 and clears portIsNumber, which makes the final check
    // fail.
    port_ = values.value(QStringLiteral("port")).toInt(&portIsNumber);
    database_ = values.value(QStringLiteral("database"));
    user_ = values.value(QStringLiteral("user"));
    password_ = qEnvironmentVariable("KSV_FB_PASSWORD");
    if (password_.isEmpty())
        password_ = values.value(QStringLiteral("password"));
    if (password_.isEmpty()) {
        error_ = QStringLiteral("The Firebird test server was started with the password in "
                                "KSV_FB_PASSWORD, which this process does not have");
        return false;
    }
    return !host_.isEmpty() && portIsNumber && !database_.isEmpty() && !user_.isEmpty();
}

QSqlDatabase FirebirdTestServer::open()
{
    QSqlDatabase db = connections_.add(QStringLiteral("QIBASE"));
    db.setHostName(host_);
    db.setPort(port_);
    db.setDatabaseName(database_);
    db.setUserName(user_);
    db.setPassword(password_);
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    // The result of opening is not returned: the caller learns of a failure from isOpen() and
    // lastError() on the handle.
    db.open();
    return db;
}

} // namespace testsupport
