/*
 * Connects tests to the running PostgreSQL server through ODBC and makes or drops extra databases
 * on it. The constructor reads the connection details and sets the ODBC environment of the
 * process, which open() then relies on to find the data source by name. Creating a database goes
 * through dropping it first, and each of these steps opens a connection that lives as long as the
 * object.
 */
#include "PostgresTestServer.h"

#include "ConnectionFile.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace testsupport {

PostgresTestServer::PostgresTestServer() : connections_(QStringLiteral("ksv-test-postgresql"))
{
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
    ServerConnection connection;
    const bool complete = readServerConnection(runDirectory(), QStringLiteral("PostgreSQL"),
                                               "KSV_PG_PASSWORD", connection, error_);
    host_ = connection.host;
    port_ = connection.port;
    database_ = connection.database;
    user_ = connection.user;
    password_ = connection.password;
    // A file that cannot be read, or has no password, ends here with the process environment
    // unchanged.
    if (!error_.isEmpty())
        return false;
    dsn_ = connection.values.value(QStringLiteral("dsn"));
    driver_ = connection.values.value(QStringLiteral("driver"));
    // unixODBC finds its configuration through these variables, so they are set in the
    // constructor, ahead of any open().
    qputenv("ODBCSYSINI", connection.values.value(QStringLiteral("odbcsysini")).toLocal8Bit());
    qputenv("ODBCINI", connection.values.value(QStringLiteral("odbcini")).toLocal8Bit());
    return complete && !dsn_.isEmpty() && !driver_.isEmpty();
}

QString PostgresTestServer::connectionString(const QString& database) const
{
    // The first arg() call fills both texts in one pass, so a percent sign followed by a digit in
    // the driver path is not taken for a placeholder. The braces are ODBC's quoting for a value
    // that may hold special characters.
    return QStringLiteral("DRIVER={%1};SERVER=%2;PORT=%3;DATABASE=%4;SSLmode=disable;"
                          "UseDeclareFetch=1")
        .arg(driver_, host_)
        .arg(port_)
        .arg(database.isEmpty() ? database_ : database);
}

bool PostgresTestServer::dropDatabase(const QString& name, QString& error)
{
    // A database name cannot be bound as a query parameter, so it is pasted into the statement and
    // has to be a bare identifier. One letter plus at most 62 more characters makes 63,
    // PostgreSQL's default limit for identifiers.
    static const QRegularExpression plain(QStringLiteral("^[a-z][a-z0-9_]{0,62}$"));
    if (!plain.match(name).hasMatch()) {
        error = QStringLiteral("Not a plain database name: %1").arg(name);
        return false;
    }
    QSqlDatabase server = open();
    QSqlQuery drop(server);
    // FORCE ends other sessions on that database, which would otherwise make the drop fail. The
    // error is taken from the connection when it never opened, else from the query.
    if (!server.isOpen() ||
        !drop.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name))) {
        error = server.isOpen() ? drop.lastError().text() : server.lastError().text();
        return false;
    }
    return true;
}

bool PostgresTestServer::createDatabase(const QString& name, QString& error)
{
    // This also checks the name, so the CREATE statement below can paste it in without a second
    // test.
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
    // For QODBC the database name is the data source name; host and port are not set here because
    // the data source supplies them.
    db.setDatabaseName(dsn_);
    db.setUserName(user_);
    db.setPassword(password_);
    db.open();
    return db;
}

} // namespace testsupport
