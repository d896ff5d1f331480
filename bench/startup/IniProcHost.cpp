/*
 * Brings up an MDI frame, a connected data module and the host package, then times in milliseconds
 * the steps that open one screen. The calls run in order: the constructor prepares the
 * surroundings, loadModule loads the module, callIniProc finds and runs its entry point, and
 * runUntilIdle counts the work still left to the event loop. The screen is looked up by name at
 * each request, so no pointer to it is held here.
 */
#include "IniProcHost.h"

#include "EventLoopIdle.h"

#include "frm/ReportDirectory.h"
#include "gul/Gulvira.h"
#include "rtl/Exception.h"
#include "rtl/PackageLoader.h"
#include "vcl/Components.h"
#include "vcl/TApplication.h"
#include "vcl/TForm.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>

namespace {

const QString kHostPackage = QStringLiteral("_frm");
const QString kModule = QStringLiteral("PKG_KSV71400");
const QString kScreen = QStringLiteral("frmRatDespesa");

double elapsedMs(const QElapsedTimer& clock)
{
    return clock.nsecsElapsed() / 1e6;
}

vcl::TForm* screen()
{
    // A component of another type gives null, just as a missing one does.
    return qobject_cast<vcl::TForm*>(vcl::FindGlobalComponent(kScreen));
}

} // namespace

IniProcHost::IniProcHost(const QString& databaseFile, const QString& reportDirectory)
    : area_(new QMdiArea(&frame_))
{
    auto& loader = rtl::PackageLoader::instance();
    loader.setSearchPath({QCoreApplication::applicationDirPath()});
    loader.load(kHostPackage);
    gul::DatabaseSettings settings;
    settings.dialect = gul::SqlDialect::Sqlite;
    settings.database = databaseFile;
    dataModule_.Connect(settings, QString());
    Gulvira::SetSignedIn({rtl::AnsiString("ANA"), rtl::AnsiString("0001"), false});
    frm::SetReportDirectory(reportDirectory);

    // A frame like ksv-host's: a menu and a status line, whose texts have the fonts loaded
    // before any screen opens.
    frame_.setCentralWidget(area_);
    frame_.menuBar()->addMenu(QStringLiteral("&Relatórios"));
    frame_.statusBar()->showMessage(QStringLiteral("Pronto"));
    frame_.resize(1024, 720);
    vcl::Application()->SetMdiArea(area_);
    frame_.show();
}

IniProcHost::~IniProcHost()
{
    auto& loader = rtl::PackageLoader::instance();
    // The flag is set after load returns, so a load that threw is not undone here. The module goes
    // before the host package, the reverse of the loading order.
    if (moduleLoaded_)
        loader.unload(kModule);
    Gulvira::SignOut();
    loader.unload(kHostPackage);
}

double IniProcHost::loadModule()
{
    QElapsedTimer clock;
    clock.start();
    rtl::PackageLoader::instance().load(kModule);
    moduleLoaded_ = true;
    return elapsedMs(clock);
}

double IniProcHost::callIniProc()
{
    using Entry = void (*)();
    const auto iniProc =
        reinterpret_cast<Entry>(rtl::PackageLoader::instance().entry(kModule, "IniProc"));
    // The entry is looked up and checked before the clock starts, so the figure covers the call
    // alone.
    if (!iniProc)
        throw rtl::Exception(QStringLiteral("PKG_KSV71400 has no IniProc"));
    QElapsedTimer clock;
    clock.start();
    iniProc();
    return elapsedMs(clock);
}

double IniProcHost::runUntilIdle()
{
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    EventLoopIdle idle;
    // Connected before the idle watch starts, so that its signal finds the loop's quit already
    // attached.
    QObject::connect(&idle, &EventLoopIdle::idle, &loop, &QEventLoop::quit);
    idle.start();
    loop.exec();
    return elapsedMs(clock);
}

QWidget* IniProcHost::screenWindow() const
{
    vcl::TForm* form = screen();
    return form ? form->Window() : nullptr;
}

QWidget* IniProcHost::screenForm() const
{
    return screen();
}
