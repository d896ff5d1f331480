#pragma once

#include "FirebirdTestServer.h"
#include "PostgresTestServer.h"
#include "SqliteTestDatabase.h"
#include "gul/Gulvira.h"
#include "gul/TdtmDBGeral.h"
#include "screen/Cli_ksv71400.h"
#include "vcl/RecordingPresenter.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// The host as the screen meets it, for tests that drive the real module: PKG_KSV71400 loaded
// through the run-time loader from the package folder, the shared data module on a SQLite test
// database (db/sqlite/schema.sql and seed-test.sql: companies 01..05; ANA sees all five, JOAO only
// 02 and 04 and works restricted to branch 0002), a signed-in operator, a report directory holding
// KSV714.json, and a recorder in place of the message boxes.
class ScreenTestEnvironment {
public:
    ScreenTestEnvironment();
    ~ScreenTestEnvironment();
    ScreenTestEnvironment(const ScreenTestEnvironment&) = delete;
    ScreenTestEnvironment& operator=(const ScreenTestEnvironment&) = delete;

    // Where the data module reads. Firebird: its dtbGeral on a connection to the server of the
    // `firebird` fixture (ksv_requires_firebird), whose database holds the same seed; adcGeral
    // stays unconnected. That database is shared by the whole run: change it only inside a
    // transaction on hostDatabase() that the test rolls back. Odbc: its adcGeral on a connection
    // through ODBC to the PostgreSQL server of the `odbc` fixture (ksv_requires_odbc), the same
    // seed, shared the same way.
    enum class Database { Sqlite, Firebird, Odbc };

    // Loads the module and its packages and connects the data module. QVERIFY-style failures
    // are reported through the returned text: empty on success.
    QString start(const Gulvira::SignedInState& signedIn = {rtl::AnsiString("ANA"),
                                                            rtl::AnsiString("0001"), false},
                  Database database = Database::Sqlite);
    // Unloads the module (which frees its screen) and the packages the environment loaded.
    void stop();

    // IniProc through the loader's entry, as the host calls it; gives the screen.
    Cli_ksv71400::TfrmRatDespesa* open();

    // Writes KSV714.json with one report per entry: a title and the parameter names its query
    // declares (each used in a trivial SQLite query over EMPRESA).
    void writeReports(const QList<QPair<QString, QStringList>>& reports);

    vcl::RecordingPresenter& messages() { return *messages_; }
    testsupport::SqliteTestDatabase& database() { return *database_; }
    // The connection the data module reads, SQLite's or the server's.
    QSqlDatabase hostDatabase() const;
    QString reportDirectory() const { return reports_.path(); }

private:
    std::unique_ptr<testsupport::SqliteTestDatabase> database_;
    std::unique_ptr<testsupport::FirebirdTestServer> firebird_;
    std::unique_ptr<testsupport::PostgresTestServer> postgres_;
    // The server's connection, Firebird's or PostgreSQL's.
    QString serverConnection_;
    std::unique_ptr<gul::TdtmDBGeral> dataModule_;
    QTemporaryDir reports_;
    vcl::RecordingPresenter* messages_ = nullptr;
    bool started_ = false;
};
