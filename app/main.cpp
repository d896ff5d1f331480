#include "BatchPresenter.h"
#include "CoreDumps.h"
#include "EnvironmentSecrets.h"
#include "EventLoopIdle.h"
#include "ExportFolderSettings.h"
#include "FilterClock.h"
#include "FiltersMenu.h"
#include "HostOptions.h"
#include "HostSettings.h"
#include "HostStatusBar.h"
#include "HostWindow.h"
#include "MessageLog.h"
#include "OperatorAuthenticator.h"
#include "OperatorPasswordWriter.h"
#include "PlatformNotices.h"
#include "PooledThreadsExit.h"
#include "PreparedFrame.h"
#include "PrivateRuntimeFolder.h"
#include "QtTranslations.h"
#include "ScriptRunner.h"
#include "ScriptedSignIn.h"
#include "SharedIconStyle.h"
#include "SignInDialog.h"
#include "TerminalPasswordReader.h"
#include "TerminationSignals.h"
#include "UnattendedRun.h"
#include "UnheldCodes.h"
#include "UsageError.h"

#include "frm/ReportDirectory.h"
#include "gul/Gulvira.h"
#include "gul/TdtmDBGeral.h"
#include "qr/FreedMemory.h"
#include "rtl/Exception.h"
#include "rtl/PackageLoader.h"
#include "vcl/DialogWindow.h"
#include "vcl/TApplication.h"

#include <QApplication>
#include <QInputDialog>
#include <QMdiArea>
#include <QMessageBox>
#include <QPixmapCache>
#include <QTextStream>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <memory>
#include <optional>

namespace {

// The package the host itself stands on (with what it requires); the modules load their own.
const QString kHostPackage = QStringLiteral("_frm");
// How long the host may take to end as its quit does once told to by a signal.
constexpr std::chrono::milliseconds kTerminationGrace(2500);

bool hasWindow()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

int fail(const QString& message)
{
    QTextStream(stderr) << message << '\n';
    if (hasWindow() && QGuiApplication::platformName() != u"offscreen")
        vcl::ExecMessageBox(QMessageBox::Critical, HostWindow::title(), message, nullptr);
    return 1;
}

QStringList argumentsOf(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

std::unique_ptr<QCoreApplication> makeApplication(int& argc, char* argv[])
{
    const QStringList arguments = argumentsOf(argc, argv);
    // A run from a saved filter shows nothing on any display (and needs none: cron has none);
    // with no display at all, a command line the host refuses is told all the same.
    const bool noDisplay = qEnvironmentVariableIsEmpty("DISPLAY") &&
                           qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
                           qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    if (HostOptions::runsFromFilter(arguments) || (noDisplay && !HostOptions::parses(arguments)))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (HostOptions::needsWindow(arguments))
        return std::make_unique<QApplication>(argc, argv);
    return std::make_unique<QCoreApplication>(argc, argv);
}

// The option that runs the host without a person.
QString withoutPersonOption(const HostOptions& options)
{
    return options.script.isEmpty() ? QStringLiteral("--filter") : QStringLiteral("--script");
}

// The server user's password: KSV_DB_PASSWORD, else asked (a SQLite file has none). Nothing when
// the person cancels the prompt. A script run has nobody to answer a prompt: it stops instead.
std::optional<QString> databasePassword(const HostSettings& settings, const HostOptions& options,
                                        const EnvironmentSecrets& secrets)
{
    if (settings.database.dialect == gul::SqlDialect::Sqlite)
        return QString();
    if (secrets.databasePassword())
        return *secrets.databasePassword();
    if (options.withoutPerson())
        throw rtl::Exception(
            QStringLiteral("A senha do usuário '%1' no servidor de banco de dados não foi dada: "
                           "com %2, ninguém a digita; informe-a em KSV_DB_PASSWORD.")
                .arg(settings.database.userName, withoutPersonOption(options)));
    const QString prompt = QStringLiteral("Senha do usuário '%1' no servidor de banco de dados: ")
                               .arg(settings.database.userName);
    if (!hasWindow())
        return TerminalPasswordReader::read(prompt);
    QInputDialog dialog;
    vcl::DressAsDialog(dialog);
    dialog.setWindowTitle(HostWindow::title());
    dialog.setLabelText(prompt);
    dialog.setTextEchoMode(QLineEdit::Password);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

// Connects the data module; false (with the message told) when it cannot or the person cancels.
bool connect(gul::TdtmDBGeral& dataModule, const HostSettings& settings,
             const EnvironmentSecrets& secrets, const HostOptions& options = {})
{
    const std::optional<QString> password = databasePassword(settings, options, secrets);
    if (!password)
        return false;
    dataModule.Connect(settings.database, *password);
    return true;
}

QString connectionNameOf(const gul::TdtmDBGeral& dataModule)
{
    if (dataModule.dtbGeral()->Connected())
        return dataModule.dtbGeral()->Database().connectionName();
    return dataModule.adcGeral()->ConnectionName();
}

QString newPassword(const EnvironmentSecrets& secrets)
{
    if (secrets.newPassword())
        return *secrets.newPassword();
    return TerminalPasswordReader::readConfirmed(QStringLiteral("Nova senha: "),
                                                 QStringLiteral("Repita a nova senha: "));
}

int writeConfig(const QString& fileName)
{
    HostSettings::defaults().writeNew(fileName);
    QTextStream(stdout) << QStringLiteral("Configuração gravada em %1.").arg(fileName) << '\n';
    return 0;
}

int setPassword(const HostSettings& settings, const QString& operatorCode,
                const EnvironmentSecrets& secrets)
{
    OperatorPasswordWriter::checkCode(operatorCode); // before anyone types a password for it
    gul::TdtmDBGeral dataModule;
    if (!connect(dataModule, settings, secrets))
        return 1;
    OperatorPasswordWriter(connectionNameOf(dataModule))
        .setPassword(operatorCode, newPassword(secrets));
    QTextStream(stdout) << QStringLiteral("Senha do operador %1 gravada.")
                               .arg(OperatorAuthenticator::normalizedCode(operatorCode))
                        << '\n';
    return 0;
}

// Signs an operator in: from the environment when it names one with a password, else through
// the dialog. False when the person cancels; throws rtl::Exception when a scripted one fails.
// The frame is prepared while the password is hashed.
bool signIn(const gul::TdtmDBGeral& dataModule, const HostSettings& settings,
            const HostOptions& options, const EnvironmentSecrets& secrets, PreparedFrame& frame)
{
    const auto prepareFrame = [&frame] {
        frame.prepare();
    };
    const OperatorAuthenticator authenticator(connectionNameOf(dataModule));
    const QString branch = options.branch.isEmpty() ? settings.proposedBranch : options.branch;
    if (!options.operatorCode.isEmpty() && secrets.operatorPassword()) {
        const QString error = ScriptedSignIn::run(
            authenticator, options.operatorCode, *secrets.operatorPassword(), branch, prepareFrame);
        if (!error.isEmpty())
            throw rtl::Exception(error);
        return true;
    }
    if (options.withoutPerson())
        throw rtl::Exception(
            QStringLiteral("Com %1, o operador entra pelo ambiente: KSV_OPERATOR (ou "
                           "--operator) e KSV_PASSWORD.")
                .arg(withoutPersonOption(options)));
    const QString proposed =
        options.operatorCode.isEmpty() ? settings.proposedOperator : options.operatorCode;
    SignInDialog dialog(authenticator, proposed, branch);
    dialog.setWhileChecking(prepareFrame);
    return dialog.exec() == QDialog::Accepted;
}

// Codes the host cannot hold are left out of every list and report: the operator is told once per
// sign-in, by a notice, which no script has to answer (the message log has it).
void tellUnheldCodes(const gul::TdtmDBGeral& dataModule)
{
    const QString notice =
        UnheldCodes::read(connectionNameOf(dataModule), Gulvira::Operador().toUnicode()).notice();
    if (!notice.isEmpty())
        vcl::Application()->Presenter().notify(vcl::MessagePresenter::Kind::Warning,
                                               HostWindow::title(), notice);
}

// The operator's filters, kept on the host's connection, in the frame's menu.
void addFiltersMenu(HostWindow& window, const gul::TdtmDBGeral& dataModule)
{
    auto* filters = new FiltersMenu(
        window.mdiArea(),
        SavedFilterStore(connectionNameOf(dataModule), Gulvira::Operador().toUnicode()),
        &FilterToday, &window);
    window.addScreenMenu(filters);
    QObject::connect(&window, &HostWindow::closing, filters, &FiltersMenu::keepLastFilters);
}

UnattendedRun::Request unattendedRequest(const HostOptions& options)
{
    using Output = qr::TReportDesignerDialog::Output;
    const Output output = options.output == HostOptions::Output::Csv    ? Output::Csv
                          : options.output == HostOptions::Output::Xlsx ? Output::Xlsx
                                                                        : Output::Pdf;
    return {options.filter.trimmed(), options.report, output, options.outputFile};
}

// The report of the opened screen from the operator's saved filter, from the event loop; the
// host then closes with the run's code (or a signal's).
int runUnattended(HostWindow& window, const gul::TdtmDBGeral& dataModule,
                  const HostOptions& options, const BatchPresenter& presenter)
{
    UnattendedRun run(
        window.mdiArea(),
        SavedFilterStore(connectionNameOf(dataModule), Gulvira::Operador().toUnicode()), presenter,
        FilterToday());
    int result = 1;
    QTimer::singleShot(0, qApp, [&] {
        result = run.run(unattendedRequest(options));
        QApplication::closeAllWindows();
        QCoreApplication::exit(result);
    });
    QApplication::exec();
    return result;
}

// The loop until it has nothing left to do, then the host closes as a script's quit does.
int runUntilIdle()
{
    EventLoopIdle idle;
    QObject::connect(&idle, &EventLoopIdle::idle, qApp, [] {
        QApplication::closeAllWindows();
        QCoreApplication::exit(0);
    });
    idle.start();
    return QApplication::exec();
}

// Without a person (a run from a saved filter), every message goes to the standard error and none
// waits; null otherwise.
BatchPresenter* presentWithoutPerson(const HostOptions& options)
{
    if (options.filter.isEmpty())
        return nullptr;
    auto presenter = std::make_unique<BatchPresenter>();
    BatchPresenter* batch = presenter.get();
    vcl::Application()->SetPresenter(std::move(presenter));
    return batch;
}

// Once signed in: the operator's password goes. A server's password stays with the connections
// (each report run opens its own) for the host's whole life; a SQLite file has none, so nothing
// secret is left in the clear.
void forgetSecretsAfterSignIn(const HostSettings& settings, EnvironmentSecrets& secrets)
{
    secrets.forgetOperatorPassword();
    if (settings.database.dialect != gul::SqlDialect::Sqlite)
        return;
    secrets.forgetDatabasePassword();
    CoreDumps::allow();
}

// The export dialogs start where this operator last saved one, on this account.
void followExportFolders(ExportFolderSettings& exportFolders)
{
    vcl::Application()->SetExportFolder(exportFolders.Last());
    QObject::connect(vcl::Application(), &vcl::TApplication::ExportFolderChosen, &exportFolders,
                     &ExportFolderSettings::Remember);
}

// A preview opens zoomed as this operator last had one, on this account.
void followPreviewZoom(OperatorSetting& previewZoom)
{
    vcl::Application()->SetPreviewZoom(previewZoom.Last());
    QObject::connect(vcl::Application(), &vcl::TApplication::PreviewZoomChosen, &previewZoom,
                     &OperatorSetting::Remember);
}

// The frame shown with the session in its status bar, its MDI area the forms' and the module
// opened; a run from a filter has no Filtros menu, so it leaves the operator's last filter as it
// was.
void showFrame(HostWindow& window, const gul::TdtmDBGeral& dataModule, const HostSettings& settings,
               const HostOptions& options, bool unattended)
{
    if (!unattended)
        addFiltersMenu(window, dataModule);
    window.status()->ShowSession(Gulvira::Operador().toUnicode(), Gulvira::FiliProc().toUnicode(),
                                 settings.database);
    vcl::Application()->SetMdiArea(window.mdiArea());
    window.showWithinScreen();
    tellUnheldCodes(dataModule);
    if (!options.module.isEmpty())
        window.openModule(options.module);
}

// The script's steps from the event loop; the host then closes with the script's code.
int runScript(const QList<ScriptAction>& script, HostWindow& window, const HostOptions& options)
{
    ScriptRunner runner(
        script, [&window](const QString& module) { window.openModule(module); },
        options.waitTimeoutSeconds * 1000);
    // Closing every window unloads the modules (the host window's closing does).
    QObject::connect(&runner, &ScriptRunner::finished, qApp, [](int code) {
        QApplication::closeAllWindows();
        QCoreApplication::exit(code);
    });
    runner.start();
    const int result = QApplication::exec();
    return runner.failed() ? 1 : result;
}

// The host's life once its frame shows: a person's, a script's, a saved filter's or until idle.
int runSession(HostWindow& window, const gul::TdtmDBGeral& dataModule, const HostOptions& options,
               BatchPresenter* batch, const QList<ScriptAction>& script)
{
    if (batch)
        return runUnattended(window, dataModule, options, *batch);
    if (options.script.isEmpty())
        return options.quitWhenIdle ? runUntilIdle() : QApplication::exec();
    return runScript(script, window, options);
}

int runHost(const HostSettings& settings, const HostOptions& options, EnvironmentSecrets& secrets,
            TerminationSignals& termination)
{
    // Read first: a bad script stops the host before anyone signs in.
    const QList<ScriptAction> script =
        options.script.isEmpty() ? QList<ScriptAction>() : ReadActionScript(options.script);
    BatchPresenter* batch = presentWithoutPerson(options);
    MessageLog::installFromEnvironment();
    gul::TdtmDBGeral dataModule;
    // Unshown, with the module loaded but not opened, until the operator is signed in; when
    // nobody is, it goes as it came.
    PreparedFrame frame(options.module);
    const bool connected = connect(dataModule, settings, secrets, options);
    // The database client may have put signal handlers of its own.
    termination.install();
    if (!connected || !signIn(dataModule, settings, options, secrets, frame))
        return 0;
    forgetSecretsAfterSignIn(settings, secrets);
    frm::SetReportDirectory(settings.reportDirectory);
    ExportFolderSettings exportFolders(Gulvira::Operador().toUnicode());
    followExportFolders(exportFolders);
    OperatorSetting previewZoom(Gulvira::Operador().toUnicode(),
                                QStringLiteral("zoom-visualizacao"));
    followPreviewZoom(previewZoom);
    const std::unique_ptr<HostWindow> window = frame.take();
    showFrame(*window, dataModule, settings, options, batch != nullptr);
    return runSession(*window, dataModule, options, batch, script);
}

int runWithPackage(const HostSettings& settings, const HostOptions& options,
                   EnvironmentSecrets& secrets, TerminationSignals& termination)
{
    auto& loader = rtl::PackageLoader::instance();
    loader.setSearchPath({settings.packageDirectory});
    loader.load(kHostPackage);
    // Every message box of the host and its screens bears the frame's title.
    vcl::Application()->SetTitle(rtl::AnsiString::fromUnicode(HostWindow::title()));
    int result = 1;
    try {
        result = runHost(settings, options, secrets, termination);
    } catch (const rtl::Exception& e) {
        result = fail(e.message());
    }
    loader.unload(kHostPackage);
    return result;
}

int run(const HostOptions& options, EnvironmentSecrets& secrets, TerminationSignals& termination)
{
    if (!options.writeConfigFile.isEmpty())
        return writeConfig(options.writeConfigFile);
    const HostSettings settings = options.configFile.isEmpty()
                                      ? HostSettings::readDefaultFile()
                                      : HostSettings::read(options.configFile);
    if (!options.setPasswordFor.isEmpty())
        return setPassword(settings, options.setPasswordFor, secrets);
    return runWithPackage(settings, options, secrets, termination);
}

// Qt keeps the pixmaps of every icon it has painted in one cache of 10 MB by default. A host of a
// few windows paints well from far less.
void BoundPixmapCache()
{
    constexpr int kPixmapCacheKiB = 2048;
    QPixmapCache::setCacheLimit(kPixmapCacheKiB);
}

int runApplication(int& argc, char* argv[])
{
    qr::KeepFreedMemoryReturnable();
    // Not dumpable until the passwords are done with; they leave the environment before anything
    // else runs.
    CoreDumps::refuse();
    EnvironmentSecrets secrets = EnvironmentSecrets::take();
    InstallPlatformNoticeFilter();
    ChoosePrivateRuntimeFolder();
    const std::unique_ptr<QCoreApplication> app = makeApplication(argc, argv);
    if (hasWindow())
        QApplication::setWindowIcon(HostWindow::icon());
    QCoreApplication::setApplicationName(QStringLiteral("ksv-host"));
    QCoreApplication::setOrganizationName(QStringLiteral("ksv"));
    QCoreApplication::setApplicationVersion(QStringLiteral("0.1"));
    InstallQtTranslations(*app);
    if (hasWindow()) {
        BoundPixmapCache();
        SharedIconStyle::install();
    }
    // From the start, whatever runs on the window's thread: the host then ends as its quit does
    // (windows closed, modules unloaded), or, when it cannot within the grace, at once.
    TerminationSignals termination(kTerminationGrace);
    QObject::connect(&termination, &TerminationSignals::received, app.get(), [](int signalNumber) {
        if (hasWindow())
            QApplication::closeAllWindows();
        QCoreApplication::exit(128 + signalNumber);
    });
    int result = 1;
    try {
        result = run(HostOptions::parse(*app), secrets, termination);
    } catch (const UsageError& e) {
        QTextStream(stderr) << e.message() << '\n';
        result = 2;
    } catch (const rtl::Exception& e) {
        result = fail(e.message());
    }
    return termination.exitCode(result);
}

} // namespace

int main(int argc, char* argv[])
{
    // A file that would pass the size the system allows this process (a batch job's ulimit -f)
    // makes the write fail, which the export tells in Portuguese and cleans up after, instead of
    // the signal ending the host with the operator's windows.
    std::signal(SIGXFSZ, SIG_IGN);
    const int result = runApplication(argc, argv);
    // The application object has told the thread pool's threads to end; the process leaves
    // only once they have, and once a lookup's read that was cancelled has let go of its
    // connection.
    WaitForPooledThreadsToLeave(std::chrono::seconds(2), {QByteArrayLiteral("ksv-aside-read")});
    return result;
}
