#include "FirebirdTestServer.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSqlError>

#include <atomic>

namespace testsupport {

namespace {

QString nextConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("ksv-test-firebird-%1").arg(++counter);
}

} // namespace

FirebirdTestServer::FirebirdTestServer()
{
    if (!readConnectionFile() && error_.isEmpty())
        error_ = QStringLiteral("The Firebird test server's connection file is incomplete");
}

FirebirdTestServer::~FirebirdTestServer()
{
    for (const QString& name : std::as_const(connections_)) {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
}

QString FirebirdTestServer::runDirectory()
{
    const QString fromEnvironment = qEnvironmentVariable("KSV_FB_RUN_DIR");
    return fromEnvironment.isEmpty() ? QStringLiteral(KSV_FB_RUN_DIR) : fromEnvironment;
}

bool FirebirdTestServer::readConnectionFile()
{
    QFile file(QDir(runDirectory()).filePath(QStringLiteral("connection")));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error_ = QStringLiteral("No Firebird test server: %1: %2 (run the test through ctest, "
                                "which starts the server first)")
                     .arg(file.fileName(), file.errorString());
        return false;
    }
    QHash<QString, QString> values;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const qsizetype equals = line.indexOf(u'=');
        if (line.startsWith(u'#') || equals <= 0)
            continue;
        values.insert(line.left(equals), line.mid(equals + 1));
    }

    host_ = values.value(QStringLiteral("host"));
    bool portIsNumber = false;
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
    const QString name = nextConnectionName();
    connections_.append(name);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
    db.setHostName(host_);
    db.setPort(port_);
    db.setDatabaseName(database_);
    db.setUserName(user_);
    db.setPassword(password_);
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    db.open();
    return db;
}

} // namespace testsupport
