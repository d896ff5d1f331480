#pragma once

#include "OwnConnections.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace testsupport {

// The Firebird server of the CTest fixture `firebird` (tools/firebird/start-server.sh): a private
// server on 127.0.0.1 with a fresh database from db/firebird/schema.sql and
// db/firebird/seed-test.sql, started before the first test that requires the fixture and stopped
// after the last. In tests/<area>/CMakeLists.txt:
//
//     ksv_add_test(tst_x SOURCES tst_x.cpp LINKS ksv_test_support LABELS x)
//     ksv_requires_firebird(tst_x)
//
// and in the test:
//
//     testsupport::FirebirdTestServer server;
//     QVERIFY2(server.isValid(), qPrintable(server.errorString()));
//     QSqlDatabase db = server.open();
//     QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
//
// The server's details come from RUN_DIR/connection (RUN_DIR: $KSV_FB_RUN_DIR, else the build's
// firebird-run folder); the password from $KSV_FB_PASSWORD, else from that file, where the
// fixture put the one it generated. Every test of a run shares the one database: leave it as you
// found it (change data inside a transaction you roll back). Connections open in UTF8; the server
// transliterates to and from the database's WIN1252. The object removes the connections it opened,
// so let every QSqlQuery and every copy of them go first (declare them after it).
class FirebirdTestServer {
public:
    FirebirdTestServer();
    ~FirebirdTestServer();
    FirebirdTestServer(const FirebirdTestServer&) = delete;
    FirebirdTestServer& operator=(const FirebirdTestServer&) = delete;

    bool isValid() const { return error_.isEmpty(); }
    QString errorString() const { return error_; }

    QString hostName() const { return host_; }
    int port() const { return port_; }
    QString databasePath() const { return database_; }
    QString userName() const { return user_; }

    // A new QIBASE connection to the test database, opened; when it is not open, lastError()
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
    QString error_;
    OwnConnections connections_;
};

} // namespace testsupport
