#pragma once

#include "gul/DatabaseSettings.h"

#include <QString>
#include <QTemporaryDir>

// A database server of the test's own, on loopback, that the test may stop and start again: the
// fixtures' servers are shared by tests running at the same time and must stay up. Firebird, or
// PostgreSQL reached through ODBC. Started by tools/<server>/start-server.sh in a folder of its
// own with a random password, holding the schema and the test seed (companies 01..05); stopped
// and started again by tests/faults/<server>-process.sh, which keeps its databases; removed with
// the object.
class PrivateServer {
public:
    enum class Kind { Firebird, PostgreSql };

    explicit PrivateServer(Kind kind);
    ~PrivateServer();
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    // False where the server is not installed: nothing is started and the test should skip.
    static bool isInstalled(Kind kind);

    // Empty on success, else why the server did not come up.
    QString start();
    QString stop();
    QString startAgain();
    // SIGSTOP and SIGCONT, a server that is there and answers nothing, as on a network cut
    // (PostgreSQL: its postmaster and every process it started).
    QString pause();
    QString resume();

    // The port it listens on, on 127.0.0.1; -1 before start.
    int port() const { return port_; }
    // The host's settings for this server's test database, as its settings file would give them:
    // Firebird by host, port and path; PostgreSQL as kind=odbc with a full ODBC connection string.
    gul::DatabaseSettings settings() const;
    const QString& password() const { return password_; }

private:
    QString script(const QString& program, const QStringList& arguments) const;
    QString runDirectory() const;
    QString tool() const;

    Kind kind_;
    QTemporaryDir folder_;
    QString password_;
    int port_ = -1;
    QString odbcDriver_;
    bool started_ = false;
};
