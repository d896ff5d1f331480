#pragma once

#include "OwnConnections.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace testsupport {

// The PostgreSQL server of the CTest fixture `odbc` (tools/postgresql/start-server.sh): a private
// server on 127.0.0.1 with a fresh database from db/postgresql/schema.sql and
// db/postgresql/seed-test.sql, reached only through Qt's QODBC driver, unixODBC and psqlODBC, by
// an ODBC data source written for the run. In tests/<area>/CMakeLists.txt:
//
//     ksv_add_test(tst_x SOURCES tst_x.cpp LINKS ksv_test_support LABELS x)
//     ksv_requires_odbc(tst_x)
//
// and in the test:
//
//     testsupport::PostgresTestServer server;
//     QVERIFY2(server.isValid(), qPrintable(server.errorString()));
//     QSqlDatabase db = server.open();
//     QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
//
// The details come from RUN_DIR/connection (RUN_DIR: $KSV_PG_RUN_DIR, else the build's
// postgresql-run folder); the password from $KSV_PG_PASSWORD, else from that file. Making the
// object points unixODBC at the run's data source (ODBCSYSINI, ODBCINI) for this process and the
// processes it starts. Every test of a run shares the one database: leave it as you found it.
// The object removes the connections it opened, so let every QSqlQuery go first.
class PostgresTestServer {
public:
    PostgresTestServer();
    ~PostgresTestServer();
    PostgresTestServer(const PostgresTestServer&) = delete;
    PostgresTestServer& operator=(const PostgresTestServer&) = delete;

    bool isValid() const { return error_.isEmpty(); }
    QString errorString() const { return error_; }

    QString hostName() const { return host_; }
    int port() const { return port_; }
    QString databaseName() const { return database_; }
    QString userName() const { return user_; }
    QString password() const { return password_; }
    // The ODBC data source of the run, as the host's settings name it.
    QString dataSourceName() const { return dsn_; }
    // The same server as an ODBC connection string with no data source (the driver by its file),
    // to the fixture's database or to another on the server.
    QString connectionString(const QString& database = {}) const;

    // A new, empty database of that name (a plain lower-case name) on the server, for a test that
    // must commit rows the others would meet; one of that name is dropped first. False, with
    // `error` set, when it cannot be made.
    bool createDatabase(const QString& name, QString& error);
    bool dropDatabase(const QString& name, QString& error);

    // A new QODBC connection through the data source, opened; when it is not open, lastError()
    // says why.
    QSqlDatabase open();

    static QString runDirectory();

private:
    bool readConnectionFile();

    QString host_;
    int port_ = -1;
    QString database_;
    QString user_;
    QString password_;
    QString dsn_;
    QString driver_;
    QString error_;
    OwnConnections connections_;
};

} // namespace testsupport
