// ksv-host as a process, ending whatever its database does: leaving the host while its Firebird
// server answers nothing (SIGSTOP, as on a network cut), at rest and in the middle of a run, ends
// the process within 3 s with its normal code; SIGTERM on Firebird and SIGINT on SQLite end it as
// its quit does (windows closed, the module unloaded), with 128 + the signal's number, and still
// end it within 3 s when the window's thread is held where no event loop runs. In every case,
// run as a batch job runs it (offscreen, no runtime folder from a session), its standard error
// holds nothing its user has no use for (see noiseIn).
#include "FaultReports.h"
#include "OperatorAuthenticator.h"
#include "OperatorCheck.h"
#include "PrivateServer.h"
#include "SqliteTestDatabase.h"
#include "TestPasswords.h"
#include "gul/SqlConnectionLink.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <csignal>
#include <optional>

namespace {

// Each command ends with its newline, so script pieces can be joined by plain concatenation.
const QString kOpenScreen = QStringLiteral("open PKG_KSV71400\n"
                                           "wait-window Rateio de Despesas/Receitas\n");

// Up to the CSV export's run under way, of the report that reads without end, once it told rows
// read: it cannot end by itself before the test steps in.
const QString kStartRun = QStringLiteral("click frmRatDespesa.depDtVenIni\nkey Home\n"
                                         "type 01012000\nclick frmRatDespesa.depDtVenFim\n"
                                         "key Home\ntype 31122099\nkey Tab\n"
                                         "click frmRatDespesa.btnCsv\n"
                                         "wait-window Exportar o relatório para CSV\n"
                                         "key Ctrl+A\ntype %1\nkey Return\n"
                                         "wait-window Relatório\nwait-rows 1000\n");

// The first line of the host's standard error that its user has no use for: a window-system
// plugin's notices, Qt's runtime folder fallback, a connection removed while still in use. Empty
// when there is none.
QString noiseIn(const QString& err)
{
    static const QStringList noise{QStringLiteral("This plugin does not support"),
                                   QStringLiteral("XDG_RUNTIME_DIR"),
                                   QStringLiteral("removeDatabase")};
    for (const QString& line : err.split(u'\n')) {
        for (const QString& text : noise) {
            if (line.contains(text))
                return line;
        }
    }
    return {};
}

// True only when every byte was accepted. The file is closed on return, so a host waiting for it
// or started on it finds the content there.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// Whether the process holds a TCP connection to `port`: the host is waiting on that server.
bool hasSocketToPort(qint64 pid, int port)
{
    const QString process = QStringLiteral("/proc/%1").arg(pid);
    QSet<QString> inodes;
    const QDir fds(process + QStringLiteral("/fd"));
    for (const QString& fd : fds.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        const QString target = QFile::symLinkTarget(fds.filePath(fd));
        const qsizetype open = target.indexOf(QStringLiteral("socket:["));
        if (open >= 0)
            inodes.insert(target.mid(open + 8).chopped(1));
    }
    for (const char* table : {"/net/tcp", "/net/tcp6"}) {
        QFile file(process + QLatin1String(table));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        file.readLine();
        while (!file.atEnd()) {
            const QList<QByteArray> fields = file.readLine().simplified().split(' ');
            if (fields.size() < 10)
                continue;
            const QByteArray remote = fields.at(2);
            if (remote.mid(remote.lastIndexOf(':') + 1).toInt(nullptr, 16) == port &&
                inodes.contains(QString::fromLatin1(fields.at(9))))
                return true;
        }
    }
    return false;
}

} // namespace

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
    void theSignInsReadsOnAServerThatStopsAnsweringEndInTime_data();
    void theSignInsReadsOnAServerThatStopsAnsweringEndInTime();
    void aScriptsTimeoutEndsItWhileARunWaitsOnItsServer_data();
    void aScriptsTimeoutEndsItWhileARunWaitsOnItsServer();
    void aSignalEndsTheHostWhateverHoldsItsWindow_data();
    void aSignalEndsTheHostWhateverHoldsItsWindow();
    void aWholeRunThenQuitTellsNothingElse_data();
    void aWholeRunThenQuitTellsNothingElse();

private:
    // Starts ksv-host on the settings file with the script; true once it echoed "pronto".
    bool startHost(QProcess& host, const QString& config, const QString& script,
                   const PrivateServer* server = nullptr);
    // The same, without waiting for it.
    // `server` gives the database password; the Firebird server's by default.
    bool launchHost(QProcess& host, const QString& config, const QString& script,
                    const PrivateServer* server = nullptr);
    QString writeConfig(const QString& name, const QString& database,
                        const QString& more = {}) const;
    // The build's packages and one whose start never returns, in a folder of the test's own.
    QString packagesWithOneThatNeverStarts() const;
    // Ends the host the signal did not end; true when it ended by itself within `ms`.
    static bool endedWithin(QProcess& host, int ms);

    // Its PostgreSQL server, reached through ODBC, and its settings file.
    bool startPostgreSql();

    std::unique_ptr<PrivateServer> server_;
    std::unique_ptr<PrivateServer> postgres_;
    QString odbcConfig_;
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

void HostEndingTest::initTestCase()
{
    QVERIFY(folder_.isValid());
    QVERIFY2(sqlite_.isValid(), qPrintable(sqlite_.errorString()));
    password_ = testpasswords::generate();
    QVERIFY(testpasswords::storeHash(sqlite_.database(), QStringLiteral("ANA"), password_));
    QVERIFY(QDir(folder_.path()).mkpath(QStringLiteral("reports")));
    QVERIFY(faultreports::installEndlessReport(folder_.filePath(QStringLiteral("reports"))));
    sqliteConfig_ = writeConfig(QStringLiteral("sqlite.ini"),
                                QStringLiteral("kind=sqlite\npath=%1\n").arg(sqlite_.filePath()));
    if (!PrivateServer::isInstalled(PrivateServer::Kind::Firebird))
        return;
    server_ = std::make_unique<PrivateServer>(PrivateServer::Kind::Firebird);
    QCOMPARE(server_->start(), QString());
    const gul::DatabaseSettings settings = server_->settings();
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), "setup");
        database.setHostName(settings.hostName);
        database.setPort(settings.port);
        database.setDatabaseName(settings.database);
        database.setUserName(settings.userName);
        database.setPassword(server_->password());
        QVERIFY2(database.open(), qPrintable(database.lastError().text()));
        QVERIFY(testpasswords::storeHash(database, QStringLiteral("ANA"), password_));
        database.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("setup"));
    firebirdSection_ = QStringLiteral("kind=firebird\nhost=%1\nport=%2\npath=%3\nuser=%4\n")
                           .arg(settings.hostName)
                           .arg(settings.port)
                           .arg(settings.database, settings.userName);
    firebirdConfig_ = writeConfig(QStringLiteral("firebird.ini"), firebirdSection_);
}

void HostEndingTest::cleanup()
{
    // A test that failed half-way leaves the server stopped.
    if (server_)
        QCOMPARE(server_->resume(), QString());
    if (postgres_)
        QCOMPARE(postgres_->resume(), QString());
}

void HostEndingTest::cleanupTestCase()
{
    server_.reset();
    postgres_.reset();
}

bool HostEndingTest::startPostgreSql()
{
    if (postgres_)
        return true;
    if (!PrivateServer::isInstalled(PrivateServer::Kind::PostgreSql))
        return false;
    auto server = std::make_unique<PrivateServer>(PrivateServer::Kind::PostgreSql);
    if (const QString failure = server->start(); !failure.isEmpty()) {
        qWarning("%s", qPrintable(failure));
        return false;
    }
    const gul::DatabaseSettings settings = server->settings();
    bool stored = false;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), "setup-odbc");
        database.setDatabaseName(settings.database);
        database.setUserName(settings.userName);
        database.setPassword(server->password());
        stored =
            database.open() && testpasswords::storeHash(database, QStringLiteral("ANA"), password_);
        database.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("setup-odbc"));
    if (!stored)
        return false;
    odbcConfig_ =
        writeConfig(QStringLiteral("odbc.ini"), QStringLiteral("kind=odbc\npath=\"%1\"\nuser=%2\n")
                                                    .arg(settings.database, settings.userName));
    postgres_ = std::move(server);
    return true;
}

QString HostEndingTest::writeConfig(const QString& name, const QString& database,
                                    const QString& more) const
{
    const QString path = folder_.filePath(name);
    writeFile(path, QStringLiteral("[database]\n%1[reports]\ndirectory=%2\n%3")
                        .arg(database, folder_.filePath(QStringLiteral("reports")), more)
                        .toUtf8());
    return path;
}

QString HostEndingTest::packagesWithOneThatNeverStarts() const
{
    const QString packages = folder_.filePath(QStringLiteral("packages"));
    if (QDir(packages).exists())
        return packages;
    QDir(folder_.path()).mkpath(QStringLiteral("packages"));
    const QDir build(qEnvironmentVariable("KSV_PACKAGE_DIR"));
    // Linked: the host already runs the build's framework, the same files under these names.
    for (const QString& file : build.entryList({QStringLiteral("*.so")}, QDir::Files))
        QFile::link(build.filePath(file), QDir(packages).filePath(file));
    QFile::link(QStringLiteral(KSV_NEVER_STARTS_PACKAGE),
                QDir(packages).filePath(QStringLiteral("PKG_NEVERSTARTS.so")));
    return packages;
}

bool HostEndingTest::endedWithin(QProcess& host, int ms)
{
    if (host.waitForFinished(ms))
        return true;
    host.kill();
    host.waitForFinished(5000);
    return false;
}

bool HostEndingTest::startHost(QProcess& host, const QString& config, const QString& script,
                               const PrivateServer* server)
{
    if (!launchHost(host, config, script, server))
        return false;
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

bool HostEndingTest::launchHost(QProcess& host, const QString& config, const QString& script,
                                const PrivateServer* server)
{
    if (!server)
        server = server_.get();
    const QString scriptFile = folder_.filePath(QStringLiteral("script.txt"));
    if (!writeFile(scriptFile, (script).toUtf8()))
        return false;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    variables.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // As a batch job or a container runs it: no session gives a runtime folder.
    variables.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    variables.insert(QStringLiteral("XDG_CONFIG_HOME"), folder_.filePath(QStringLiteral("xdg")));
    variables.insert(QStringLiteral("KSV_OPERATOR"), QStringLiteral("ANA"));
    variables.insert(QStringLiteral("KSV_PASSWORD"), password_);
    if (server)
        variables.insert(QStringLiteral("KSV_DB_PASSWORD"), server->password());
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
    QFile::remove(trigger);
    QFile::remove(csv);
    QString script = kOpenScreen;
    if (duringRun)
        script += kStartRun.arg(csv);
    script += QStringLiteral("echo pronto\nwait-file %1\nquit\n").arg(trigger);
    QProcess host;
    QVERIFY(startHost(host, firebirdConfig_, script));

    QCOMPARE(server_->pause(), QString());
    QVERIFY(writeFile(trigger, "sair"));
    QElapsedTimer clock;
    clock.start();
    const bool ended = host.waitForFinished(10000);
    const qint64 took = clock.elapsed();
    if (!ended)
        host.kill();
    QCOMPARE(server_->resume(), QString());
    QVERIFY2(ended, "ksv-host still runs 10 s after quit");
    qInfo("quit with the server stopped: %lld ms", took);
    QVERIFY2(took < 3000, qPrintable(QString::number(took)));
    QCOMPARE(host.exitStatus(), QProcess::NormalExit);
    const QString err = QString::fromUtf8(host.readAllStandardError());
    QVERIFY2(host.exitCode() == 0, qPrintable(err));
    QVERIFY(!QFile::exists(csv));
    QCOMPARE(noiseIn(err), QString());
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
    QCOMPARE(host.exitStatus(), QProcess::NormalExit);
    QCOMPARE(host.exitCode(), 128 + signalNumber);
    const QString err = QString::fromUtf8(host.readAllStandardError());
    QVERIFY2(
        err.contains(QStringLiteral("ksv-host: sinal %1 recebido; encerrando.").arg(signalNumber)),
        qPrintable(err));
    QVERIFY2(!err.contains(QStringLiteral("Sanitizer")) && !err.contains("runtime error"),
             qPrintable(err));
    QCOMPARE(noiseIn(err), QString());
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

void HostEndingTest::theSignInsReadsOnAServerThatStopsAnsweringEndInTime_data()
{
    QTest::addColumn<bool>("odbc");
    QTest::addColumn<bool>("afterTheOperatorsRow");
    QTest::addColumn<bool>("rightPassword");
    for (const bool odbc : {false, true}) {
        const char* server = odbc ? "PostgreSQL through ODBC" : "Firebird";
        QTest::addRow("%s, before the operator's row", server) << odbc << false << true;
        QTest::addRow("%s, before the branches and the count's reset", server)
            << odbc << true << true;
        QTest::addRow("%s, before a wrong password is counted", server) << odbc << true << false;
    }
}

// The server stops answering (SIGSTOP) once the sign-in's connection is made, at each of the
// sign-in's reads and writes: each ends within the connect timeout (its statement cancelled, the
// connection cut), and the sign-in is told so in Portuguese.
void HostEndingTest::theSignInsReadsOnAServerThatStopsAnsweringEndInTime()
{
    QFETCH(bool, odbc);
    QFETCH(bool, afterTheOperatorsRow);
    QFETCH(bool, rightPassword);
    if (odbc && !startPostgreSql())
        QSKIP("PostgreSQL and its ODBC driver are not installed");
    if (!odbc && !server_)
        QSKIP("Firebird 3 is not installed");
    PrivateServer& server = odbc ? *postgres_ : *server_;
    constexpr int kTimeoutSeconds = 2;
    // The timeout, the cancel's own wait (100 ms), a busy machine.
    constexpr qint64 kBoundMs = kTimeoutSeconds * 1000 + 1500;
    gul::DatabaseSettings settings = server.settings();
    settings.connectTimeoutSeconds = kTimeoutSeconds;
    // Opened as the host opens its own.
    gul::SqlConnectionLink link(QStringLiteral("sign-in"));
    link.Open(settings, server.password());
    const OperatorAuthenticator authenticator(link.ConnectionName(),
                                              [](std::chrono::milliseconds) {});
    const QString password = rightPassword ? password_ : testpasswords::generate();
    QElapsedTimer clock;
    std::optional<OperatorCheck> check;
    if (afterTheOperatorsRow) {
        check.emplace(authenticator, QStringLiteral("ANA"), password);
        // The password's hashing is no wait on the server: over before the server stops.
        QTRY_VERIFY_WITH_TIMEOUT(check->isHashed(), 30000);
        QCOMPARE(server.pause(), QString());
        clock.start();
    } else {
        QCOMPARE(server.pause(), QString());
        clock.start();
        check.emplace(authenticator, QStringLiteral("ANA"), password);
    }
    const OperatorAuthenticator::Result result = check->result();
    const qint64 took = clock.elapsed();
    QCOMPARE(server.resume(), QString());
    qInfo("the sign-in on a server that stopped answering: %lld ms", took);
    QVERIFY2(took >= kTimeoutSeconds * 1000 - 100 && took < kBoundMs,
             qPrintable(QString::number(took)));
    QCOMPARE(result.status, OperatorAuthenticator::Status::DatabaseUnavailable);
    QCOMPARE(result.message,
             QStringLiteral("Não foi possível consultar o banco de dados: o servidor do banco de "
                            "dados não respondeu em 2 s."));
}

void HostEndingTest::aScriptsTimeoutEndsItWhileARunWaitsOnItsServer_data()
{
    QTest::addColumn<bool>("odbc");
    QTest::newRow("Firebird") << false;
    QTest::newRow("PostgreSQL through ODBC") << true;
}

// A run under way whose server then stops answering (SIGSTOP), the script waiting for a file
// that never comes: the script's timeout ends the script, the run is cancelled (its read cut) and
// the host ends with exit code 1 and the timeout's words.
void HostEndingTest::aScriptsTimeoutEndsItWhileARunWaitsOnItsServer()
{
    QFETCH(bool, odbc);
    if (odbc && !startPostgreSql())
        QSKIP("PostgreSQL and its ODBC driver are not installed");
    if (!odbc && !server_)
        QSKIP("Firebird 3 is not installed");
    PrivateServer& server = odbc ? *postgres_ : *server_;
    constexpr int kWaitSeconds = 4;
    const QString csv = folder_.filePath(QStringLiteral("parado.csv"));
    const QString never = folder_.filePath(QStringLiteral("nunca"));
    QFile::remove(csv);
    QProcess host;
    QVERIFY(startHost(
        host, odbc ? odbcConfig_ : firebirdConfig_,
        kOpenScreen + kStartRun.arg(csv) +
            QStringLiteral("echo pronto\ntimeout %1\nwait-file %2\n").arg(kWaitSeconds).arg(never),
        &server));

    QCOMPARE(server.pause(), QString());
    QElapsedTimer clock;
    clock.start();
    const bool ended = endedWithin(host, 30000);
    const qint64 took = clock.elapsed();
    QCOMPARE(server.resume(), QString());
    QVERIFY2(ended, "ksv-host still runs 30 s after its server stopped");
    qInfo("the script's timeout, a run waiting on its stopped server: %lld ms", took);
    // The wait, then the run's cancel and the host's end (3 s at most).
    QVERIFY2(took < kWaitSeconds * 1000 + 3000, qPrintable(QString::number(took)));
    QCOMPARE(host.exitStatus(), QProcess::NormalExit);
    QCOMPARE(host.exitCode(), 1);
    const QString err = QString::fromUtf8(host.readAllStandardError());
    QVERIFY2(
        err.contains(
            QStringLiteral("o arquivo %1 não foi gravado em %2 s").arg(never).arg(kWaitSeconds)),
        qPrintable(err));
    QVERIFY(!QFile::exists(csv));
}

void HostEndingTest::aSignalEndsTheHostWhateverHoldsItsWindow_data()
{
    QTest::addColumn<QString>("holder");
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM, a package whose start never returns")
        << QStringLiteral("package") << SIGTERM;
    QTest::newRow("SIGINT, a package whose start never returns")
        << QStringLiteral("package") << SIGINT;
    QTest::newRow("SIGTERM, the sign-in's connection to a stopped Firebird server")
        << QStringLiteral("connection") << SIGTERM;
    QTest::newRow("SIGTERM, a company lookup on a stopped Firebird server")
        << QStringLiteral("lookup") << SIGTERM;
}

// The window's thread held where no event loop runs (a package's start that never returns, the
// sign-in's connection to a server that answers nothing), or a lookup waiting on that server:
// the signal still ends the host within 3 s, with 128 + its number and its words on stderr.
void HostEndingTest::aSignalEndsTheHostWhateverHoldsItsWindow()
{
    QFETCH(QString, holder);
    QFETCH(int, signalNumber);
    const bool onServer = holder != u"package";
    if (onServer && !server_)
        QSKIP("Firebird 3 is not installed");
    const QString started = folder_.filePath(QStringLiteral("started"));
    QFile::remove(started);
    qputenv("KSV_TEST_STARTED_FILE", QFile::encodeName(started));
    QProcess host;
    if (holder == u"lookup") {
        // The screen open, then the server stopped, then "Lista" and the company lookup, whose
        // read waits on the server ("Lendo a lista…", titled "Pesquisa").
        const QString trigger = folder_.filePath(QStringLiteral("pesquisar"));
        QFile::remove(trigger);
        QVERIFY(startHost(host, firebirdConfig_,
                          kOpenScreen + QStringLiteral("echo pronto\nwait-file %1\n"
                                                       "click frmRatDespesa.rbtListaEmp\n"
                                                       "click frmRatDespesa.btnEmpresa\n"
                                                       "wait-window Pesquisa\necho lendo\n")
                                            .arg(trigger)));
        QCOMPARE(server_->pause(), QString());
        QVERIFY(writeFile(trigger, "pesquisar"));
        QByteArray out;
        QVERIFY(QTest::qWaitFor(
            [&] {
                host.waitForReadyRead(50);
                out += host.readAllStandardOutput();
                return out.contains("lendo") || host.state() == QProcess::NotRunning;
            },
            30000));
    } else if (onServer) {
        QCOMPARE(server_->pause(), QString());
        QVERIFY(launchHost(host, firebirdConfig_, kOpenScreen));
        // Evidence that the host waits on the server: its connection to the server's port.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return hasSocketToPort(host.processId(), server_->settings().port) ||
                       host.state() == QProcess::NotRunning;
            },
            30000));
    } else {
        const QString config = writeConfig(
            QStringLiteral("never-starts.ini"),
            QStringLiteral("kind=sqlite\npath=%1\n").arg(sqlite_.filePath()),
            QStringLiteral("[packages]\ndirectory=%1\n").arg(packagesWithOneThatNeverStarts()));
        QVERIFY(launchHost(host, config, QStringLiteral("open PKG_NEVERSTARTS\n")));
        QVERIFY(QTest::qWaitFor(
            [&] { return QFile::exists(started) || host.state() == QProcess::NotRunning; }, 60000));
    }
    QVERIFY2(host.state() == QProcess::Running, host.readAllStandardError().constData());

    QElapsedTimer clock;
    clock.start();
    QCOMPARE(::kill(static_cast<pid_t>(host.processId()), signalNumber), 0);
    const bool ended = endedWithin(host, 10000);
    const qint64 took = clock.elapsed();
    if (onServer)
        QCOMPARE(server_->resume(), QString());
    QVERIFY2(ended, "ksv-host still runs 10 s after the signal");
    qInfo("signal %d with the window's thread held (%s): %lld ms", signalNumber, qPrintable(holder),
          took);
    QVERIFY2(took < 3000, qPrintable(QString::number(took)));
    QCOMPARE(host.exitStatus(), QProcess::NormalExit);
    QCOMPARE(host.exitCode(), 128 + signalNumber);
    const QString err = QString::fromUtf8(host.readAllStandardError());
    QVERIFY2(
        err.contains(QStringLiteral("ksv-host: sinal %1 recebido; encerrando.").arg(signalNumber)),
        qPrintable(err));
}

void HostEndingTest::aWholeRunThenQuitTellsNothingElse_data()
{
    QTest::addColumn<QString>("database");
    QTest::newRow("SQLite") << QStringLiteral("sqlite");
    QTest::newRow("Firebird") << QStringLiteral("firebird");
    QTest::newRow("PostgreSQL through ODBC") << QStringLiteral("odbc");
}

// The module's report run whole to CSV, then the script's quit, as a batch job runs it: exit 0,
// the file, and nothing on the standard error (the connections of the run, of the host and of
// the sign-in all closed before they are removed).
void HostEndingTest::aWholeRunThenQuitTellsNothingElse()
{
    QFETCH(QString, database);
    if (database == u"firebird" && !server_)
        QSKIP("Firebird 3 is not installed");
    if (database == u"odbc" && !startPostgreSql())
        QSKIP("PostgreSQL and its ODBC driver are not installed");
    const QString reports = folder_.filePath(QStringLiteral("module-reports"));
    QVERIFY(QDir().mkpath(reports));
    QVERIFY(faultreports::installModuleReports(reports));
    QString section = firebirdSection_;
    if (database == u"sqlite") {
        section = QStringLiteral("kind=sqlite\npath=%1\n").arg(sqlite_.filePath());
    } else if (database == u"odbc") {
        const gul::DatabaseSettings settings = postgres_->settings();
        section = QStringLiteral("kind=odbc\npath=\"%1\"\nuser=%2\n")
                      .arg(settings.database, settings.userName);
    }
    const QString config = folder_.filePath(QStringLiteral("whole-%1.ini").arg(database));
    QVERIFY(writeFile(
        config,
        QStringLiteral("[database]\n%1[reports]\ndirectory=%2\n").arg(section, reports).toUtf8()));
    const QString csv = folder_.filePath(QStringLiteral("inteiro-%1.csv").arg(database));
    QFile::remove(csv);
    const QString script =
        kOpenScreen + QStringLiteral("click frmRatDespesa.depDtVenIni\nkey Home\ntype 01012000\n"
                                     "click frmRatDespesa.depDtVenFim\nkey Home\ntype 31122099\n"
                                     "key Tab\nclick frmRatDespesa.btnCsv\n"
                                     "wait-window Exportar o relatório para CSV\n"
                                     "key Ctrl+A\ntype %1\nkey Return\nwait-file %1\nquit\n")
                          .arg(csv);
    QProcess host;
    QVERIFY(
        launchHost(host, config, script, database == u"odbc" ? postgres_.get() : server_.get()));
    QVERIFY2(endedWithin(host, 60000), "ksv-host still runs 60 s after it started");
    const QString err = QString::fromUtf8(host.readAllStandardError());
    QCOMPARE(host.exitStatus(), QProcess::NormalExit);
    QVERIFY2(host.exitCode() == 0, qPrintable(err));
    QVERIFY(QFile::exists(csv));
    QCOMPARE(noiseIn(err), QString());
    QVERIFY2(err.trimmed().isEmpty(), qPrintable(err));
}

// The test shows no window itself; the screens belong to the ksv-host process, so a
// QCoreApplication is enough.
QTEST_GUILESS_MAIN(HostEndingTest)
#include "tst_hostending.moc"
