/*
 * Builds and takes down the surroundings that the real report screen runs in during a test.
 * start() loads the module, then sets up the message recorder, the databases, the data module and
 * the report directory, and returns the error text of the first step found to have failed. open()
 * calls the module's entry and hands over the screen it made, so it needs a successful start()
 * before it. serverConnection_ and the two server pointers, filled only when a server was chosen,
 * tell open() and hostDatabase() which database is in use.
 */
#include "ScreenTestEnvironment.h"

#include "frm/ReportDirectory.h"
#include "qr/TReportDesignerDialog.h"
#include "rtl/PackageLoader.h"
#include "vcl/TApplication.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QTest>

namespace {
const QString kModule = QStringLiteral("PKG_KSV71400");
}

ScreenTestEnvironment::ScreenTestEnvironment() = default;

ScreenTestEnvironment::~ScreenTestEnvironment()
{
    // Covers a test that ended before calling stop() itself; after an explicit stop() this second
    // call returns at once.
    stop();
}

QString ScreenTestEnvironment::start(const Gulvira::SignedInState& signedIn, Database database)
{
    auto& loader = rtl::PackageLoader::instance();
    loader.load(kModule);
    // Set before the steps that can return early, so stop() still unloads the module after a
    // failed start.
    started_ = true;

    auto recorder = std::make_unique<vcl::RecordingPresenter>();
    // The plain pointer is taken before the move hands the recorder over; messages_ does not own
    // it.
    messages_ = recorder.get();
    vcl::Application()->SetPresenter(std::move(recorder));

    // Created for the server kinds too, so database() can be used whichever kind was asked for.
    database_ = std::make_unique<testsupport::SqliteTestDatabase>();
    if (!database_->isValid())
        return database_->errorString();
    if (database == Database::Firebird) {
        firebird_ = std::make_unique<testsupport::FirebirdTestServer>();
        if (!firebird_->isValid())
            return firebird_->errorString();
        const QSqlDatabase connection = firebird_->open();
        if (!connection.isOpen())
            return connection.lastError().text();
        // Only the name is kept; hostDatabase() finds the connection again by it.
        serverConnection_ = connection.connectionName();
    }
    if (database == Database::Odbc) {
        postgres_ = std::make_unique<testsupport::PostgresTestServer>();
        if (!postgres_->isValid())
            return postgres_->errorString();
        const QSqlDatabase connection = postgres_->open();
        if (!connection.isOpen())
            return connection.lastError().text();
        serverConnection_ = connection.connectionName();
    }
    dataModule_ = std::make_unique<gul::TdtmDBGeral>();
    // One component is attached per run: dtbGeral for Firebird, adcGeral for the other two.
    if (database == Database::Firebird)
        dataModule_->dtbGeral()->Attach(serverConnection_);
    else if (database == Database::Odbc)
        // As kind=odbc: the server tells the dialect.
        dataModule_->adcGeral()->Attach(serverConnection_, gul::SqlDialect::Generic);
    else
        dataModule_->adcGeral()->Attach(database_->connectionName(), gul::SqlDialect::Sqlite);
    Gulvira::SetSignedIn(signedIn);

    if (!reports_.isValid())
        return QStringLiteral("no report directory");
    frm::SetReportDirectory(reports_.path());
    // The starting report has no parameters, so its query gets no WHERE.
    writeReports({{QStringLiteral("Empresas"), {}}});
    return {};
}

void ScreenTestEnvironment::stop()
{
    if (!started_)
        return;
    started_ = false;
    // The module goes first, while the data module and the connections its screen may read still
    // exist; the data module then goes before the databases under it.
    rtl::PackageLoader::instance().unload(kModule);
    dataModule_.reset();
    firebird_.reset();
    postgres_.reset();
    serverConnection_.clear();
    database_.reset();
    messages_ = nullptr;
    Gulvira::SignOut();
}

Cli_ksv71400::TfrmRatDespesa* ScreenTestEnvironment::open()
{
    using Entry = void (*)();
    const auto iniProc =
        reinterpret_cast<Entry>(rtl::PackageLoader::instance().entry(kModule, "IniProc"));
    iniProc();
    // IniProc returns nothing, so the screen is picked up from the module's global pointer, which
    // is null if none was made.
    auto* screen = Cli_ksv71400::frmRatDespesa;
    if (!screen)
        return nullptr;
    // Runs the dialog prepares or starts by hand read the test database.
    screen->rpddPadrao->SetConnectionName(hostDatabase().connectionName());
    // start() fills at most one of the two server pointers; with neither set the database is
    // SQLite.
    screen->rpddPadrao->SetDialect(firebird_   ? QStringLiteral("firebird")
                                   : postgres_ ? QStringLiteral("postgresql")
                                               : QStringLiteral("sqlite"));
    // A window that is not activated in time gives only a warning, and the screen is still
    // returned.
    if (!QTest::qWaitForWindowActive(screen->Window()))
        qWarning("the screen never became the active window");
    return screen;
}

QSqlDatabase ScreenTestEnvironment::hostDatabase() const
{
    // The false stops Qt from opening a closed connection as a side effect of looking it up.
    return serverConnection_.isEmpty() ? database_->database()
                                       : QSqlDatabase::database(serverConnection_, false);
}

void ScreenTestEnvironment::writeReports(const QList<QPair<QString, QStringList>>& reports)
{
    QJsonArray list;
    for (const auto& [title, parameters] : reports) {
        // Each declared parameter is used once, so the query names exactly these.
        QStringList uses;
        // For parameters A and B this gives two COALESCE conditions joined by AND, one naming :A
        // and one naming :B. Each falls back to a literal, so a null parameter filters out no
        // rows.
        for (const QString& name : parameters)
            uses.append(QStringLiteral("COALESCE(:%1, '') IS NOT NULL").arg(name));
        const QString where =
            uses.isEmpty() ? QString() : QStringLiteral(" WHERE ") + uses.join(u" AND ");
        QJsonObject report{
            {QStringLiteral("title"), title},
            {QStringLiteral("query"),
             QJsonObject{{QStringLiteral("default"),
                          QStringLiteral("SELECT CDEMPRESA, NMEMPRESA FROM EMPRESA") + where +
                              QStringLiteral(" ORDER BY CDEMPRESA")}}},
            {QStringLiteral("columns"),
             QJsonArray{QJsonObject{{QStringLiteral("field"), QStringLiteral("CDEMPRESA")},
                                    {QStringLiteral("label"), QStringLiteral("Empresa")}},
                        QJsonObject{{QStringLiteral("field"), QStringLiteral("NMEMPRESA")},
                                    {QStringLiteral("label"), QStringLiteral("Nome")}}}},
        };
        list.append(report);
    }
    const QJsonObject file{{QStringLiteral("format"), 1},
                           {QStringLiteral("code"), QStringLiteral("KSV714")},
                           {QStringLiteral("reports"), list}};
    QFile out(reports_.filePath(QStringLiteral("KSV714.json")));
    // Truncate drops the earlier list, so the file holds just the reports of the latest call.
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(QJsonDocument(file).toJson());
}
