/*
 * Runs a private Firebird or PostgreSQL server through bash scripts, with the kind fixed at
 * construction. The kind selects the script folder, the seed, the environment variables and the
 * form of the connection settings. start() must succeed before settings() is of use, because the
 * port and the ODBC driver are read from the "connection" file found after the start script has
 * run. stop(), startAgain(), pause() and resume() then act on the same run directory, and the
 * destructor shuts the server down if start() got as far as launching it.
 */
#include "PrivateServer.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QStandardPaths>

namespace {

const QString kSourceDir = QStringLiteral(KSV_SOURCE_DIR);

QString randomPassword()
{
    QByteArray bytes(18, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()),
                                          bytes.size() / sizeof(quint32));
    return QString::fromLatin1(bytes.toHex());
}

// Returns the text after "key=" on the first line that begins with it. The '=' is part of the
// match, so "port" does not pick up a line such as "portal=x". A missing file or key gives an
// empty string.
QString valueIn(const QString& connectionFile, const QByteArray& key)
{
    QFile file(connectionFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.startsWith(key + '='))
            return QString::fromUtf8(line.mid(key.size() + 1));
    }
    return {};
}

} // namespace

PrivateServer::PrivateServer(Kind kind) : kind_(kind), password_(randomPassword())
{
}

PrivateServer::~PrivateServer()
{
    if (started_)
        script(tool() + QStringLiteral("/stop-server.sh"), {runDirectory()});
}

bool PrivateServer::isInstalled(Kind kind)
{
    // PostgreSQL is reached through ODBC, so Qt's QODBC driver has to be available besides the
    // psql client.
    if (kind == Kind::PostgreSql)
        return !QStandardPaths::findExecutable(QStringLiteral("psql")).isEmpty() &&
               QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC"));
    return !QStandardPaths::findExecutable(QStringLiteral("isql-fb")).isEmpty() &&
           QFile::exists(QStringLiteral("/usr/sbin/firebird"));
}

QString PrivateServer::tool() const
{
    return kind_ == Kind::Firebird ? QStringLiteral("tools/firebird")
                                   : QStringLiteral("tools/postgresql");
}

QString PrivateServer::start()
{
    if (!folder_.isValid())
        return folder_.errorString();
    // Set ahead of the script, so a start that fails halfway is still stopped by the destructor.
    started_ = true;
    const QString seed = kind_ == Kind::Firebird ? QStringLiteral("/db/firebird/seed-test.sql")
                                                 : QStringLiteral("/db/postgresql/seed-test.sql");
    const QString error = script(tool() + QStringLiteral("/start-server.sh"),
                                 {QStringLiteral("--seed"), kSourceDir + seed, runDirectory()});
    if (!error.isEmpty())
        return error;
    const QString connection = runDirectory() + QStringLiteral("/connection");
    // A missing port reads as an empty string, which toInt() turns into 0, and the last line then
    // reports it. The driver is used by settings() for PostgreSQL only.
    port_ = valueIn(connection, "port").toInt();
    odbcDriver_ = valueIn(connection, "driver");
    return port_ > 0 ? QString() : QStringLiteral("the server wrote no port");
}

QString PrivateServer::stop()
{
    // The four actions below share one script: the first argument names the action, and
    // KSV_SERVER_KIND, set in script(), tells it which server it deals with.
    return script(QStringLiteral("tests/faults/server-process.sh"),
                  {QStringLiteral("stop"), runDirectory()});
}

QString PrivateServer::startAgain()
{
    // Neither port_ nor odbcDriver_ is read again, so the server has to return on its former port
    // for settings() to stay true.
    return script(QStringLiteral("tests/faults/server-process.sh"),
                  {QStringLiteral("start"), runDirectory()});
}

QString PrivateServer::pause()
{
    return script(QStringLiteral("tests/faults/server-process.sh"),
                  {QStringLiteral("pause"), runDirectory()});
}

QString PrivateServer::resume()
{
    return script(QStringLiteral("tests/faults/server-process.sh"),
                  {QStringLiteral("resume"), runDirectory()});
}

gul::DatabaseSettings PrivateServer::settings() const
{
    gul::DatabaseSettings settings;
    if (kind_ == Kind::PostgreSql) {
        settings.dialect = gul::SqlDialect::Generic;
        // The whole ODBC connection string travels in the database field, so host and port are not
        // set separately. With port 5433 it contains "PORT=5433"; the braces allow a driver name
        // with spaces. UseDeclareFetch=1 makes the driver fetch rows in blocks through a cursor
        // instead of loading the full result first, so the server is still needed while rows are
        // being read.
        settings.database =
            QStringLiteral("DRIVER={%1};SERVER=127.0.0.1;PORT=%2;DATABASE=ksvtest;SSLmode=disable;"
                           "UseDeclareFetch=1")
                .arg(odbcDriver_)
                .arg(port_);
        settings.userName = QStringLiteral("ksvtest");
        return settings;
    }
    // Firebird takes the database file's path on the server, with host and port in fields of their
    // own.
    settings.dialect = gul::SqlDialect::InterBase;
    settings.database = runDirectory() + QStringLiteral("/ksvtest.fdb");
    settings.hostName = QStringLiteral("127.0.0.1");
    settings.port = port_;
    settings.userName = QStringLiteral("SYSDBA");
    return settings;
}

QString PrivateServer::runDirectory() const
{
    return folder_.filePath(QStringLiteral("run"));
}

// The password reaches the scripts through the environment only, never a command line.
QString PrivateServer::script(const QString& program, const QStringList& arguments) const
{
    const bool firebird = kind_ == Kind::Firebird;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(firebird ? QStringLiteral("KSV_FB_PASSWORD")
                                : QStringLiteral("KSV_PG_PASSWORD"),
                       password_);
    // Only the port variable of this kind is removed, so a value inherited from the caller's
    // environment cannot steer the script to another server's port.
    environment.remove(firebird ? QStringLiteral("KSV_FB_PORT") : QStringLiteral("KSV_PG_PORT"));
    environment.insert(QStringLiteral("KSV_SERVER_KIND"),
                       firebird ? QStringLiteral("firebird") : QStringLiteral("postgresql"));
    process.setProcessEnvironment(environment);
    // One channel for both outputs, so the returned reason holds error messages too, in the order
    // they were written.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("bash"), QStringList{kSourceDir + u'/' + program} + arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        // Lets the killed process end before the QProcess is destroyed at the return.
        process.waitForFinished();
        return program + QStringLiteral(" did not finish in 60 s");
    }
    // Both tests are needed: after a crash the exit code is not meaningful, and a normal exit may
    // still carry an error code.
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return {};
    return program + QStringLiteral(": ") + QString::fromLocal8Bit(process.readAll());
}
