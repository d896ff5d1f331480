#pragma once

#include "gul/DatabaseSettings.h"

#include <QString>
#include <QTemporaryDir>

// A Firebird server of the test's own, on loopback, that the test may stop and start again: the
// fixture's server is shared by tests running at the same time and must stay up. Started by
// tools/firebird/start-server.sh in a folder of its own with a random password, holding the
// schema and the test seed (companies 01..05); stopped and started again by
// tests/faults/firebird-process.sh, which keeps its databases; removed with the object.
class PrivateFirebirdServer {
public:
    PrivateFirebirdServer();
    ~PrivateFirebirdServer();
    PrivateFirebirdServer(const PrivateFirebirdServer&) = delete;
    PrivateFirebirdServer& operator=(const PrivateFirebirdServer&) = delete;

    // False where Firebird is not installed: nothing is started and the test should skip.
    static bool isInstalled();

    // Empty on success, else why the server did not come up.
    QString start();
    QString stop();
    QString startAgain();

    // The host's settings for this server's test database, as its settings file would give them.
    gul::DatabaseSettings settings() const;
    const QString& password() const { return password_; }

private:
    QString script(const QString& program, const QStringList& arguments) const;
    QString runDirectory() const;

    QTemporaryDir folder_;
    QString password_;
    int port_ = -1;
    bool started_ = false;
};
