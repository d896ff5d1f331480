/*
 * Gives tests connections to a running PostgreSQL server through ODBC, and creates and drops
 * databases on it. The constructor reads the connection file once into the members and sets the
 * ODBC environment, which has to be in place before open() connects. open() goes through the
 * configured data source, while connectionString() names the driver directly and can point at
 * another database.
 */
#include "PostgresTestServer.h"

#include "ConnectionFile.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace testsupport {

PostgresTestServer::PostgresTestServer() : connections_(QStringLiteral("ksv-test-postgresql"))
{
    // Only the check for missing values fails without a message of its own, so an empty error_
    // after a failure means an incomplete file.
    if (!readConnectionFile() && error_.isEmpty())
        error_ = QStringLiteral("The PostgreSQL test server's connection file is incomplete");
}

PostgresTestServer::~PostgresTestServer() = default;

QString PostgresTestServer::runDirectory()
{
    const QString fromEnvironment = qEnvironmentVariable("KSV_PG_RUN_DIR");
    return fromEnvironment.isEmpty() ? QStringLiteral(KSV_PG_RUN_DIR) : fromEnvironment;
}

bool PostgresTestServer::readConnectionFile()
{
    QHash<QString, QString> values;
    if (!testsupport::readConnectionFile(
            QDir(runDirectory()).filePath(QStringLiteral("connection")), values, error_)) {
        error_.prepend(QStringLiteral("No PostgreSQL test server: "));
        return false;
    }
    host_ = values.value(QStringLiteral("host"));
    bool portIsNumber = false;
    port_ = values.value(QStringLiteral("port")).toInt(&portIsNumber);
    database_ = values.value(QStringLiteral("database"));
    user_ = values.value(QStringLiteral("user"));
    dsn_ = values.value(QStringLiteral("dsn"));
    driver_ = values.value(QStringLiteral("driver"));
    password_ = qEnvironmentVariable("KSV_PG_PASSWORD");
    if (password_.isEmpty())
        password_ = values.value(QStringLiteral("password"));
    if (password_.isEmpty()) {
        error_ = QStringLiteral("The PostgreSQL test server was started with the password in "
                                "KSV_PG_PASSWORD, which this process does not have");
        return false;
    }
    // The ODBC driver manager finds its driver and data source lists through these variables. They
    // hold for the whole process, not just for this object.
    qputenv("ODBCSYSINI", values.value(QStringLiteral("odbcsysini")).toLocal8Bit());
    qputenv("ODBCINI", values.value(QStringLiteral("odbcini")).toLocal8Bit());
    return !host_.isEmpty() && portIsNumber && !database_.isEmpty() && !user_.isEmpty() &&
           !dsn_.isEmpty() && !driver_.isEmpty();
}

QString PostgresTestServer::connectionString(const QString& database) const
{
    // The braces let the driver name contain spaces. An empty database argument falls back to the
    // one from the connection file. User and password are not part of the string, so the caller
    // supplies them separately.
    return QStringLiteral("DRIVER={%1};SERVER=%2;PORT=%3;DATABASE=%4;SSLmode=disable;"
                          "UseDeclareFetch=1")
        .arg(driver_, host_)
        .arg(port_)
        .arg(database.isEmpty() ? database_ : database);
}

bool PostgresTestServer::dropDatabase(const QString& name, QString& error)
{
    // A database name cannot be a bound parameter, so it goes into the SQL as text and is limited
    // to this form first. One letter plus up to 62 more characters makes 63, PostgreSQL's default
    // limit for a name; lower case matters because unquoted names are folded to it.
    static const QRegularExpression plain(QStringLiteral("^[a-z][a-z0-9_]{0,62}$"));
    if (!plain.match(name).hasMatch()) {
        error = QStringLiteral("Not a plain database name: %1").arg(name);
        return false;
    }
    QSqlDatabase server = open();
    QSqlQuery drop(server);
    // FORCE ends other sessions on the database, which would otherwise block the drop. The server
    // refuses to drop the database this connection itself is in.
    if (!server.isOpen() ||
        !drop.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name))) {
        error = server.isOpen() ? drop.lastError().text() : server.lastError().text();
        return false;
    }
    return true;
}

bool PostgresTestServer::createDatabase(const QString& name, QString& error)
{
    // An existing database of that name is destroyed first, so the caller starts with a new one.
    // The drop also checks the name before it is used in the statement below.
    if (!dropDatabase(name, error))
        return false;
    QSqlDatabase server = open();
    QSqlQuery create(server);
    if (!create.exec(QStringLiteral("CREATE DATABASE %1").arg(name))) {
        error = create.lastError().text();
        return false;
    }
    return true;
}

QSqlDatabase PostgresTestServer::open()
{
    QSqlDatabase db = connections_.add(QStringLiteral("QODBC"));
    db.setDatabaseName(dsn_);
    db.setUserName(user_);
    db.setPassword(password_);
    db.open();
    return db;
}

} // namespace testsupport
