// ksv-host as a process, ending whatever its database does: leaving the host while its Firebird
// server answers nothing (SIGSTOP, as on a network cut), at rest and in the middle of a run, ends
// the process within 3 s with its normal code; SIGTERM on Firebird and SIGINT on SQLite end it as
// its quit does (windows closed, the module unloaded), with 128 + the signal's number.
#include "ExpenseRows.h"
#include "PrivateServer.h"
#include "SqliteTestDatabase.h"
#include "TestPasswords.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// Each command ends with its newline, so script pieces can be joined by plain concatenation.
const QString kOpenScreen = QStringLiteral("open PKG_KSV71400\n"
                                           "wait-window Rateio de Despesas/Receitas\n");

// Up to the CSV export's run under way: every date of the century, so the run reads long.
const QString kStartRun = QStringLiteral("click frmRatDespesa.depDtVenIni\nkey Home\n"
                                         "type 01012000\nclick frmRatDespesa.depDtVenFim\n"
                                         "key Home\ntype 31122099\nkey Tab\n"
                                         "click frmRatDespesa.btnCsv\n"
                                         "wait-window Exportar o relatório para CSV\n"
                                         "key Ctrl+A\ntype %1\nkey Return\n"
                                         "wait-window Relatório\n");

// True only when every byte was accepted. The file is closed on return, so a host waiting for it
// or started on it finds the content there.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

} // namespace

// The tests share one Firebird server, one SQLite file and one folder, and run one host at a time.
// A null `server_` means Firebird is not installed: the tests that need it skip, and the SQLite
// rows still run.
class HostEndingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void leavingWhileTheServerAnswersNothingEndsWithin3s_data();
    void leavingWhileTheServerAnswersNothingEndsWithin3s();
    void aTerminationSignalEndsTheHostCleanly_data();
    void aTerminationSignalEndsTheHostCleanly();
    void signingInOnAServerThatAnswersNothingFailsInTime();

private:
    // Starts ksv-host on the settings file with the script; true once it echoed "pronto".
    bool startHost(QProcess& host, const QString& config, const QString& script);
    // The same, without waiting for it.
    bool launchHost(QProcess& host, const QString& config, const QString& script);
    QString writeConfig(const QString& name, const QString& database) const;

    std::unique_ptr<PrivateServer> server_;
    testsupport::SqliteTestDatabase sqlite_;
    // Holds the settings files, the script, the report definition, the trigger file and the
    // export.
    QTemporaryDir folder_;
    // ANA's password, stored as a hash in both databases and given to the host through its
    // environment.
    QString password_;
    QString firebirdSection_; // the [database] lines of the Firebird settings
    QString firebirdConfig_;
    QString sqliteConfig_;
};

// Prepares SQLite first, then returns early where Firebird is missing, leaving `server_` null.
// Both databases get the same operator password, so one launch routine serves both.
void HostEndingTest::initTestCase()
{
    QVERIFY(folder_.isValid());
    QVERIFY2(sqlite_.isValid(), qPrintable(sqlite_.errorString()));
    password_ = testpasswords::generate();
    QVERIFY(testpasswords::storeHash(sqlite_.database(), QStringLiteral("ANA"), password_));
    QVERIFY(QDir(folder_.path()).mkpath(QStringLiteral("reports")));
    QVERIFY(QFile::copy(QStringLiteral(KSV_SOURCE_DIR "/reports/KSV714.json"),
                        folder_.filePath(QStringLiteral("reports/KSV714.json"))));
    sqliteConfig_ = writeConfig(QStringLiteral("sqlite.ini"),
                                QStringLiteral("kind=sqlite\npath=%1\n").arg(sqlite_.filePath()));
    if (!PrivateServer::isInstalled(PrivateServer::Kind::Firebird))
        return;
    server_ = std::make_unique<PrivateServer>(PrivateServer::Kind::Firebird);
    QCOMPARE(server_->start(), QString());
    const gul::DatabaseSettings settings = server_->settings();
    {
        // The handle lives in a block of its own because Qt wants no QSqlDatabase object left on a
        // connection when removeDatabase is called.
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), "setup");
        database.setHostName(settings.hostName);
        database.setPort(settings.port);
        database.setDatabaseName(settings.database);
        database.setUserName(settings.userName);
        database.setPassword(server_->password());
        QVERIFY2(database.open(), qPrintable(database.lastError().text()));
        QVERIFY(testpasswords::storeHash(database, QStringLiteral("ANA"), password_));
        // Enough rows that the export is still reading when the server is paused.
        QCOMPARE(addExpenseRows(database, faultRowCount(20000)), QString());
        database.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("setup"));
    // Kept without its section header so that a test can append further [database] keys. The
    // two-argument arg() fills path and user in one pass, so a "%4" inside the path would not be
    // taken for a placeholder.
    firebirdSection_ = QStringLiteral("kind=firebird\nhost=%1\nport=%2\npath=%3\nuser=%4\n")
                           .arg(settings.hostName)
                           .arg(settings.port)
                           .arg(settings.database, settings.userName);
    firebirdConfig_ = writeConfig(QStringLiteral("firebird.ini"), firebirdSection_);
}

// Runs after each data row, including those that never paused the server, so resume() has to
// succeed on a running server as well.
void HostEndingTest::cleanup()
{
    // A test that failed half-way leaves the server stopped.
    if (server_)
        QCOMPARE(server_->resume(), QString());
}

void HostEndingTest::cleanupTestCase()
{
    server_.reset();
}

// `database` must end with a newline, since the [reports] header follows it directly.
QString HostEndingTest::writeConfig(const QString& name, const QString& database) const
{
    const QString path = folder_.filePath(name);
    writeFile(path, QStringLiteral("[database]\n%1[reports]\ndirectory=%2\n")
                        .arg(database, folder_.filePath(QStringLiteral("reports")))
                        .toUtf8());
    return path;
}

bool HostEndingTest::startHost(QProcess& host, const QString& config, const QString& script)
{
    if (!launchHost(host, config, script))
        return false;
    // Output is gathered across reads because "pronto" may arrive in pieces. The wait also ends
    // when the host exits, hence the second look for the word afterwards. What is read here is
    // gone from the process's buffer for the caller.
    QByteArray out;
    return QTest::qWaitFor(
               [&] {
                   host.waitForReadyRead(50);
                   out += host.readAllStandardOutput();
                   return out.contains("pronto") || host.state() == QProcess::NotRunning;
               },
               60000) &&
           out.contains("pronto");
}

// Rewrites the same script.txt at each launch, which works because the previous host has ended by
// then. True means only that the process started, not that it signed in.
bool HostEndingTest::launchHost(QProcess& host, const QString& config, const QString& script)
{
    const QString scriptFile = folder_.filePath(QStringLiteral("script.txt"));
    if (!writeFile(scriptFile, (script).toUtf8()))
        return false;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    variables.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // A configuration folder of its own keeps the settings of the user running the tests out of
    // the host.
    variables.insert(QStringLiteral("XDG_CONFIG_HOME"), folder_.filePath(QStringLiteral("xdg")));
    variables.insert(QStringLiteral("KSV_OPERATOR"), QStringLiteral("ANA"));
    variables.insert(QStringLiteral("KSV_PASSWORD"), password_);
    if (server_)
        variables.insert(QStringLiteral("KSV_DB_PASSWORD"), server_->password());
    host.setProcessEnvironment(variables);
    host.start(
        QDir(qEnvironmentVariable("KSV_PACKAGE_DIR")).absoluteFilePath(QStringLiteral("ksv-host")),
        {QStringLiteral("--config"), config, QStringLiteral("--branch"), QStringLiteral("0001"),
         QStringLiteral("--script"), scriptFile});
    return host.waitForStarted();
}

void HostEndingTest::leavingWhileTheServerAnswersNothingEndsWithin3s_data()
{
    QTest::addColumn<bool>("duringRun");
    QTest::newRow("the screen at rest") << false;
    QTest::newRow("a run under way") << true;
}

void HostEndingTest::leavingWhileTheServerAnswersNothingEndsWithin3s()
{
    QFETCH(bool, duringRun);
    if (!server_)
        QSKIP("Firebird 3 is not installed");
    const QString trigger = folder_.filePath(QStringLiteral("sair"));
    const QString csv = folder_.filePath(QStringLiteral("rateio.csv"));
    // Both data rows use the same two paths. A trigger left by the first row would let the second
    // host quit before the server is paused.
    QFile::remove(trigger);
    QFile::remove(csv);
    QString script = kOpenScreen;
    if (duringRun)
        script += kStartRun.arg(csv);
    // "pronto" is echoed once the screen is open or the run is under way; the host then holds
    // until the trigger file appears.
    script += QStringLiteral("echo pronto\nwait-file %1\nquit\n").arg(trigger);
    QProcess host;
    QVERIFY(startHost(host, firebirdConfig_, script));

    // The pause comes before the trigger, so the host handles its quit with the server already
    // silent.
    QCOMPARE(server_->pause(), QString());
    QVERIFY(writeFile(trigger, "sair"));
    QElapsedTimer clock;
    clock.start();
    // Waiting 10 s for a 3 s limit lets a slow ending be reported with its time, apart from one
    // that never comes.
    const bool ended = host.waitForFinished(10000);
    const qint64 took = clock.elapsed();
    if (!ended)
        host.kill();
    // Resumed before the checks, since a failing one returns from the function at once.
    QCOMPARE(server_->resume(), QString());
    QVERIFY2(ended, "ksv-host still runs 10 s after quit");
    qInfo("quit with the server stopped: %lld ms", took);
    QVERIFY2(took < 3000, qPrintable(QString::number(took)));
    QCOMPARE(host.exitStatus(), QProcess::NormalExit);
    QVERIFY2(host.exitCode() == 0, host.readAllStandardError().constData());
    QVERIFY(!QFile::exists(csv));
}

void HostEndingTest::aTerminationSignalEndsTheHostCleanly_data()
{
    QTest::addColumn<bool>("firebird");
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM on Firebird") << true << SIGTERM;
    QTest::newRow("SIGINT on SQLite") << false << SIGINT;
    QTest::newRow("SIGTERM on SQLite") << false << SIGTERM;
}

void HostEndingTest::aTerminationSignalEndsTheHostCleanly()
{
    QFETCH(bool, firebird);
    QFETCH(int, signalNumber);
    if (firebird && !server_)
        QSKIP("Firebird 3 is not installed");
    QProcess host;
    // The file "nunca" is not created by any test, so the script cannot end the host and only the
    // signal does.
    QVERIFY(startHost(host, firebird ? firebirdConfig_ : sqliteConfig_,
                      kOpenScreen + QStringLiteral("echo pronto\nwait-file %1\n")
                                        .arg(folder_.filePath(QStringLiteral("nunca")))));

    QElapsedTimer clock;
    clock.start();
    QCOMPARE(::kill(static_cast<pid_t>(host.processId()), signalNumber), 0);
    const bool ended = host.waitForFinished(10000);
    if (!ended)
        host.kill();
    QVERIFY2(ended, "ksv-host still runs 10 s after the signal");
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    // A process killed by the signal's default action would be reported as CrashExit. NormalExit
    // shows that the host caught it and returned its own code: 130 for SIGINT (2), 143 for SIGTERM
    // (15).
    QCOMPARE(host.exitStatus(), QProcess::NormalExit);
    QCOMPARE(host.exitCode(), 128 + signalNumber);
    const QString err = QString::fromUtf8(host.readAllStandardError());
    QVERIFY2(
        err.contains(QStringLiteral("ksv-host: sinal %1 recebido; encerrando.").arg(signalNumber)),
        qPrintable(err));
    // In a sanitizer build, a leak or error found while shutting down shows up in this output.
    QVERIFY2(!err.contains(QStringLiteral("Sanitizer")) && !err.contains("runtime error"),
             qPrintable(err));
}

// Signing in while the server answers nothing (SIGSTOP) ends within the connect timeout of the
// settings: an unattended run ends with exit code 1 and the message on its standard error.
void HostEndingTest::signingInOnAServerThatAnswersNothingFailsInTime()
{
    if (!server_)
        QSKIP("Firebird 3 is not installed");
    constexpr int kTimeoutSeconds = 2;
    // Starting the process and loading its packages, a busy machine.
    constexpr qint64 kMarginMs = 2500;
    const QString config =
        writeConfig(QStringLiteral("firebird-2s.ini"),
                    firebirdSection_ + QStringLiteral("connect-timeout=%1\n").arg(kTimeoutSeconds));
    // Paused before the host starts, so its very first connection meets the silence.
    QCOMPARE(server_->pause(), QString());
    QProcess host;
    QElapsedTimer clock;
    clock.start();
    // launchHost rather than startHost: "pronto" is not expected, and the clock must cover the
    // whole life of the process.
    const bool started = launchHost(host, config, kOpenScreen + QStringLiteral("echo pronto\n"));
    const bool ended = started && host.waitForFinished(30000);
    const qint64 took = clock.elapsed();
    if (!ended)
        host.kill();
    QCOMPARE(server_->resume(), QString());
    QVERIFY(started);
    QVERIFY2(ended, "ksv-host still runs 30 s after it started");
    qInfo("signing in on a server that answers nothing: %lld ms", took);
    // With a timeout of 2 s the accepted span is 2000 to 4499 ms. The lower bound shows that the
    // host waited out its timeout instead of failing early for another reason.
    QVERIFY2(took >= kTimeoutSeconds * 1000 && took < kTimeoutSeconds * 1000 + kMarginMs,
             qPrintable(QString::number(took)));
    QCOMPARE(host.exitStatus(), QProcess::NormalExit);
    QCOMPARE(host.exitCode(), 1);
    const QString err = QString::fromUtf8(host.readAllStandardError());
    // The "2 s" in this text is written out and must change together with kTimeoutSeconds.
    const QString expected =
        QStringLiteral("Não foi possível conectar ao banco de dados %1: o servidor do banco de "
                       "dados não respondeu em 2 s. Detalhe: ")
            .arg(server_->settings().database);
    QVERIFY2(err.contains(expected), qPrintable(err));
    // Nothing has read the standard output before, so this covers all of it: the script never got
    // as far as its echo.
    QVERIFY(!host.readAllStandardOutput().contains("pronto"));
}

// The test shows no window itself; the screens belong to the ksv-host process, so a
// QCoreApplication is enough.
QTEST_GUILESS_MAIN(HostEndingTest)
#include "tst_hostending.moc"
