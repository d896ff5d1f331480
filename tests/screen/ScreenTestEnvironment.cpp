/*
 * Builds the surroundings in which a test can run the module's real screen, and takes them down
 * again. start() loads the module, records messages instead of showing them, attaches a SQLite
 * test database, signs in and points the reports at a temporary folder; the text it returns is
 * empty on success and names the failure otherwise. open() needs a start() that succeeded, since
 * it uses the loaded module and the database. writeReports() replaces the report file, and a test
 * calls it before open() to give the screen its own reports.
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
#include <QTest>

namespace {
const QString kModule = QStringLiteral("PKG_KSV71400");
}

ScreenTestEnvironment::ScreenTestEnvironment() = default;

ScreenTestEnvironment::~ScreenTestEnvironment()
{
    stop();
}

QString ScreenTestEnvironment::start(const Gulvira::SignedInState& signedIn)
{
    auto& loader = rtl::PackageLoader::instance();
    loader.load(kModule);
    // Set before the steps that can fail, so stop() still unloads the module after start() has
    // returned an error.
    started_ = true;

    auto recorder = std::make_unique<vcl::RecordingPresenter>();
    // The application takes ownership on the next line, so this borrowed pointer has to be taken
    // first.
    messages_ = recorder.get();
    vcl::Application()->SetPresenter(std::move(recorder));

    database_ = std::make_unique<testsupport::SqliteTestDatabase>();
    if (!database_->isValid())
        return database_->errorString();
    dataModule_ = std::make_unique<gul::TdtmDBGeral>();
    dataModule_->adcGeral()->Attach(database_->connectionName(), gul::SqlDialect::Sqlite);
    Gulvira::SetSignedIn(signedIn);

    if (!reports_.isValid())
        return QStringLiteral("no report directory");
    frm::SetReportDirectory(reports_.path());
    writeReports({{QStringLiteral("Empresas"), {}}});
    return {};
}

void ScreenTestEnvironment::stop()
{
    if (!started_)
        return;
    started_ = false;
    // The module goes first, as its screen works on the database and data module released below.
    // The data module follows before the database whose connection it is attached to.
    rtl::PackageLoader::instance().unload(kModule);
    dataModule_.reset();
    database_.reset();
    messages_ = nullptr;
    Gulvira::SignOut();
}

// The screen belongs to the module, so the pointer dies with the unload in stop(). It is null when
// the entry point left no screen.
Cli_ksv71400::TfrmRatDespesa* ScreenTestEnvironment::open()
{
    using Entry = void (*)();
    const auto iniProc =
        reinterpret_cast<Entry>(rtl::PackageLoader::instance().entry(kModule, "IniProc"));
    iniProc();
    auto* screen = Cli_ksv71400::frmRatDespesa;
    if (!screen)
        return nullptr;
    // Runs the dialog prepares or starts by hand read the test database.
    screen->rpddPadrao->SetConnectionName(database_->connectionName());
    screen->rpddPadrao->SetDialect(QStringLiteral("sqlite"));
    QTest::qWaitForWindowActive(screen->Window());
    return screen;
}

void ScreenTestEnvironment::writeReports(const QList<QPair<QString, QStringList>>& reports)
{
    QJsonArray list;
    for (const auto& [title, parameters] : reports) {
        // Each declared parameter is used once, so the query names exactly these.
        QStringList uses;
        // The condition is true for every value, null included, so it names the parameter without
        // filtering rows. Parameters A and B give two such conditions joined by AND, and an empty
        // list gives no WHERE at all.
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
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(QJsonDocument(file).toJson());
}
