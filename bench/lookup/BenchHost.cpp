/*
 * Sets up the module, a read-only SQLite connection, the data module and a signed-in user, then
 * opens the screen through the module's entry. start() must succeed before open(). Teardown runs
 * from the destructor and also undoes a start() that stopped halfway, going by loaded_ and
 * connectionName_.
 */
#include "BenchHost.h"

#include "frm/ReportDirectory.h"
#include "gul/Gulvira.h"
#include "rtl/PackageLoader.h"
#include "vcl/RecordingPresenter.h"
#include "vcl/TApplication.h"

#include <QFileInfo>
#include <QSqlError>
#include <QTest>

namespace {
const QString kModule = QStringLiteral("PKG_KSV71400");
}

BenchHost::~BenchHost()
{
    stop();
}

QString BenchHost::start(const QString& sqliteFile)
{
    if (!QFileInfo(sqliteFile).isFile())
        return QStringLiteral("no database file %1").arg(sqliteFile);
    rtl::PackageLoader::instance().load(kModule);
    // Set only after load() returns, so a load that throws leaves nothing for stop() to unload.
    loaded_ = true;
    vcl::Application()->SetPresenter(std::make_unique<vcl::RecordingPresenter>());

    connectionName_ = QStringLiteral("lookup-bench");
    {
        // This handle ends with the block, on the error return too, because Qt wants no
        // QSqlDatabase copy alive when stop() removes the connection.
        QSqlDatabase connection =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
        connection.setDatabaseName(sqliteFile);
        connection.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!connection.open())
            return connection.lastError().text();
    }
    dataModule_ = std::make_unique<gul::TdtmDBGeral>();
    dataModule_->adcGeral()->Attach(connectionName_, gul::SqlDialect::Sqlite);
    Gulvira::SetSignedIn({rtl::AnsiString("ANA"), rtl::AnsiString("0001"), false});
    frm::SetReportDirectory(QStringLiteral(KSV_REPORTS_DIR));
    return {};
}

Cli_ksv71400::TfrmRatDespesa* BenchHost::open()
{
    using Entry = void (*)();
    const auto iniProc =
        reinterpret_cast<Entry>(rtl::PackageLoader::instance().entry(kModule, "IniProc"));
    iniProc();
    auto* screen = Cli_ksv71400::frmRatDespesa;
    // A screen that does not become active within Qt's default wait is reported as null, just like
    // one that was not created.
    if (screen && !QTest::qWaitForWindowActive(screen->Window()))
        return nullptr;
    return screen;
}

QSqlDatabase BenchHost::database() const
{
    // False keeps this lookup from opening a closed connection. Callers must drop their copy
    // before the host is destroyed.
    return QSqlDatabase::database(connectionName_, false);
}

void BenchHost::stop()
{
    if (loaded_)
        rtl::PackageLoader::instance().unload(kModule);
    loaded_ = false;
    // The data module is attached to the connection by name, so it goes before the connection is
    // removed.
    dataModule_.reset();
    if (!connectionName_.isEmpty())
        QSqlDatabase::removeDatabase(connectionName_);
    Gulvira::SignOut();
}
