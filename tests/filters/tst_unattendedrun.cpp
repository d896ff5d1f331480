// ksv-host run from a saved filter with no one at it, as cron or a timer runs it: each output, the
// command lines it refuses, and the ways a run fails (an unknown filter, a check of the screen,
// a report the screen lacks, a server that is not there, a disk that is full, a second run on
// the same file).
#include "HostProcess.h"
#include "SqliteTestDatabase.h"

#include "OperatorPasswordWriter.h"
#include "SavedFilterStore.h"
#include "TestPasswords.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The filters are saved under this key, and the host has to find them under it when run() opens
// PKG_KSV71400, so the two must go on naming the same screen.
const QString kScreen = QStringLiteral("Cli_ksv71400::TfrmRatDespesa");
const QString kByBranch = QStringLiteral("Rateio de Despesas/Receitas por Filial");
// Given to --report in the CSV row, where it takes the place of the report the saved filter names,
// so it must differ from kByBranch.
const QString kSummary = QStringLiteral("Resumo de Despesas/Receitas por Empresa");

// The period is kept as a preset and not as two dates, so its dates depend on the day of the run:
// with today set to 2027-02-15 by run(), "mes-passado" becomes 01/01/2027 to 31/01/2027. The title
// goes into the JSON unescaped, which holds only while kByBranch has no quote or backslash.
QByteArray lastMonth()
{
    return QStringLiteral(R"({"report":"%1","values":{"rbtTodasEmp":true},)"
                          R"("periods":[{"first":"depDtVenIni","last":"depDtVenFim",)"
                          R"("preset":"mes-passado"}]})")
        .arg(kByBranch)
        .toUtf8();
}

// A loopback port nothing listens on: one the system gave a socket that is closed again.
int freePort()
{
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed address leaves the port at 0, which asks the system to choose a free one;
    // getsockname then reads back which it chose.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Stays -1 when the socket, the bind or the reading back fails, and the caller checks for a
    // port above 0 before using it.
    int port = -1;
    if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(socket);
    return port;
}

} // namespace

// One database, one configuration file and one password serve all the tests. Each test starts the
// host as a separate process through run() and judges it from outside: exit code 0 for a written
// file, 1 for a run that failed, 2 for a command line refused, with the words on its output
// streams and the files left in folder_.
class tst_UnattendedRun : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void writesEachOutput_data();
    void writesEachOutput();
    void refusesCommandLinesItCannotRun_data();
    void refusesCommandLinesItCannotRun();
    void failsWithTheReason_data();
    void failsWithTheReason();
    void failsWhenTheServerIsNotThere();
    void failsOnAFullDiskLeavingNoFile();
    void refusesAFileAnotherRunWrites();

private:
    // An empty config means configFile_, and an empty shellPrefix starts the host directly instead
    // of through a shell.
    testsupport::HostRun run(const QStringList& extra, const QString& config = {},
                             const QString& shellPrefix = {}) const;
    // Names given here should begin with "out", because cleanup() removes only those.
    QString output(const QString& name) const { return folder_.filePath(name); }

    testsupport::SqliteTestDatabase sqlite_;
    QTemporaryDir folder_;
    QString configFile_;
    // Made anew for each execution of the tests, stored for the operator ANA and handed to the
    // host through KSV_PASSWORD, so it does not appear among the arguments.
    QString password_;
};

// A check that fails here keeps QTest from running the tests, so none of them has to test the
// database, the folder or the configuration again.
void tst_UnattendedRun::initTestCase()
{
    QVERIFY2(sqlite_.isValid(), qPrintable(sqlite_.errorString()));
    QVERIFY(folder_.isValid());
    configFile_ = folder_.filePath(QStringLiteral("host.ini"));
    QFile config(configFile_);
    QVERIFY(config.open(QIODevice::WriteOnly));
    // Both values go in with one arg() call, so a percent sign in the database path is not taken
    // for the next placeholder.
    config.write(QStringLiteral("[database]\nkind=sqlite\npath=%1\n[reports]\ndirectory=%2\n")
                     .arg(sqlite_.filePath(), QStringLiteral(KSV_REPORTS_DIR))
                     .toUtf8());
    // Closing writes out what is still buffered; the host is another process and would otherwise
    // read an incomplete file.
    config.close();
    QFile::setPermissions(configFile_, QFile::ReadOwner | QFile::WriteOwner);
    password_ = testpasswords::generate();
    OperatorPasswordWriter(sqlite_.connectionName()).setPassword(QStringLiteral("ANA"), password_);
    // Filters are stored for one operator and one screen, so this must be the same ANA that run()
    // passes with --operator.
    const SavedFilterStore store(sqlite_.connectionName(), QStringLiteral("ANA"));
    store.save(kScreen, QStringLiteral("Mês passado"), lastMonth());
    // Has no period at all, so a run from it is stopped by the screen's own check of the due date;
    // failsWithTheReason() relies on that.
    store.save(kScreen, QStringLiteral("Sem datas"), R"({"values":{"rbtTodasEmp":true}})");
}

// Runs after every data row too. The pattern also takes in "out.pdf.lock", while host.ini stays
// for the next test. A file left by one row would make a later check that no file exists fail.
void tst_UnattendedRun::cleanup()
{
    for (const QString& name : QDir(folder_.path()).entryList({QStringLiteral("out*")}))
        QFile::remove(folder_.filePath(name));
}

testsupport::HostRun tst_UnattendedRun::run(const QStringList& extra, const QString& config,
                                            const QString& shellPrefix) const
{
    QProcessEnvironment variables = testsupport::environmentWithoutSecrets();
    variables.insert(QStringLiteral("KSV_PASSWORD"), password_);
    variables.insert(QStringLiteral("KSV_DB_PASSWORD"), QStringLiteral("não-usada"));
    // Fixes the day the host takes as today, so the dates expected in the PDF hold whenever the
    // tests are run.
    variables.insert(QStringLiteral("KSV_TEST_TODAY"), QStringLiteral("2027-02-15"));
    // No display at all, as under cron: the host needs none.
    variables.remove(QStringLiteral("QT_QPA_PLATFORM"));
    variables.remove(QStringLiteral("DISPLAY"));
    variables.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // These arguments open the screen for every run; the test's own options are added after them.
    QStringList arguments{QStringLiteral("--config"),   config.isEmpty() ? configFile_ : config,
                          QStringLiteral("--operator"), QStringLiteral("ANA"),
                          QStringLiteral("--branch"),   QStringLiteral("0001"),
                          QStringLiteral("--open"),     QStringLiteral("PKG_KSV71400")};
    arguments += extra;
    if (shellPrefix.isEmpty())
        return testsupport::runHost(arguments, variables);
    // Through a shell that sets a limit first; the host is its last command.
    const QString host =
        QDir(qEnvironmentVariable("KSV_PACKAGE_DIR")).absoluteFilePath(QStringLiteral("ksv-host"));
    QStringList quoted;
    // Single quotes keep the space in "Mês passado" from splitting the argument. This works only
    // for arguments that hold no single quote themselves.
    for (const QString& argument : arguments)
        quoted.append(QStringLiteral("'%1'").arg(argument));
    variables.insert(QStringLiteral("KSV_HOST"), host);
    // The command becomes, for example, ulimit -f 4; exec "$KSV_HOST" '--config' and so on. With
    // exec the host takes the shell's place, so it keeps the limit and the exit code seen is its
    // own. The path travels in a variable and needs no quoting of its own.
    return testsupport::runShell(
        QStringLiteral("%1; exec \"$KSV_HOST\" %2").arg(shellPrefix, quoted.join(u' ')), variables);
}

// The file name has to be the last option of each row: writesEachOutput() replaces that one with a
// path in the temporary folder.
void tst_UnattendedRun::writesEachOutput_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("start"); // how the file begins

    QTest::newRow("pdf") << QStringList{"--filter", "Mês passado", "--pdf", "out.pdf"}
                         << QByteArray("%PDF-");
    // An empty start matches any content, so this row is judged by the size of the file and by the
    // word "Empresa" in it.
    QTest::newRow("csv, another report")
        << QStringList{"--filter", "Mês passado", "--report", kSummary, "--csv", "out.csv"}
        << QByteArray();
    // An xlsx file is a ZIP archive, and those begin with the letters PK.
    QTest::newRow("xlsx") << QStringList{"--filter", "Mês passado", "--xlsx", "out.xlsx"}
                          << QByteArray("PK");
}

void tst_UnattendedRun::writesEachOutput()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, start);
    const QString file = output(options.last());
    options.last() = file;
    const testsupport::HostRun host = run(options);
    QVERIFY2(host.exitCode == 0, host.err.constData());
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray content = written.readAll();
    QVERIFY(content.size() > 0);
    QVERIFY(content.startsWith(start));
    // The host holds a lock file beside its output while it writes; one left behind after a good
    // run would be litter next to the report.
    QVERIFY(!QFile::exists(file + QStringLiteral(".lock")));
    QVERIFY2(QString::fromUtf8(host.out).contains(QStringLiteral("Relatório gravado em")),
             host.out.constData());
    if (options.contains(QStringLiteral("--csv")))
        QVERIFY(QString::fromUtf8(content).contains(QStringLiteral("Empresa")));
    if (!options.contains(QStringLiteral("--pdf")))
        return;
    // Applied on 15/02/2027, "Mês passado" is January: the heading's period says so.
    QProcess text;
    // The dash makes pdftotext write to its standard output, so no second file has to be read or
    // removed.
    text.start(QStringLiteral(KSV_PDFTOTEXT), {file, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(30000));
    const QString pages = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(pages.contains(QStringLiteral("01/01/2027")) &&
                 pages.contains(QStringLiteral("31/01/2027")),
             qPrintable(pages.left(400)));
}

// Each row gives a piece of the message expected on the error stream, enough to tell which rule
// refused the line. The file names stay relative because a refused line is expected to end before
// any output.
void tst_UnattendedRun::refusesCommandLinesItCannotRun_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("told");

    QTest::newRow("no file") << QStringList{"--filter", "Mês passado"}
                             << QStringLiteral("--pdf, --csv ou --xlsx");
    QTest::newRow("two files") << QStringList{"--filter", "Mês passado", "--pdf",
                                              "a.pdf",    "--csv",       "a.csv"}
                               << QStringLiteral("só um de");
    QTest::newRow("a file without a filter")
        << QStringList{"--pdf", "a.pdf"} << QStringLiteral("valem só com --filter");
    QTest::newRow("with a script")
        << QStringList{"--filter", "Mês passado", "--pdf", "a.pdf", "--script", "x.txt"}
        << QStringLiteral("--script");
    QTest::newRow("an unknown option")
        << QStringList{"--filtro", "Mês passado"} << QStringLiteral("filtro");
}

void tst_UnattendedRun::refusesCommandLinesItCannotRun()
{
    QFETCH(QStringList, options);
    QFETCH(QString, told);
    const testsupport::HostRun host = run(options);
    // Code 2 sets a wrong command line apart from a run that started and failed, which ends with
    // 1, so a caller such as cron can tell them apart.
    QCOMPARE(host.exitCode, 2);
    QVERIFY2(QString::fromUtf8(host.err).contains(told), host.err.constData());
}

// As with the outputs, the file name must come last in each row, since the test replaces it and
// then checks that no such file was made.
void tst_UnattendedRun::failsWithTheReason_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("told");

    QTest::newRow("unknown filter") << QStringList{"--filter", "Trimestre", "--pdf", "out.pdf"}
                                    << QStringLiteral("não há o filtro \"Trimestre\"");
    QTest::newRow("a check of the screen")
        << QStringList{"--filter", "Sem datas", "--pdf", "out.pdf"}
        << QStringLiteral("Data de vencimento deve ser informada.");
    QTest::newRow("a report the screen lacks")
        << QStringList{"--filter", "Mês passado", "--report", "Nenhum", "--csv", "out.csv"}
        << QStringLiteral("não tem o relatório \"Nenhum\"");
}

void tst_UnattendedRun::failsWithTheReason()
{
    QFETCH(QStringList, options);
    QFETCH(QString, told);
    const QString file = output(options.last());
    options.last() = file;
    const testsupport::HostRun host = run(options);
    QCOMPARE(host.exitCode, 1);
    QVERIFY2(QString::fromUtf8(host.err).contains(told), host.err.constData());
    QVERIFY(!QFile::exists(file));
}

void tst_UnattendedRun::failsWhenTheServerIsNotThere()
{
    // Nothing listens on this port, so the connection is refused by this machine itself and the
    // test needs no Firebird server.
    const int port = freePort();
    QVERIFY(port > 0);
    const QString config = folder_.filePath(QStringLiteral("stopped.ini"));
    QFile file(config);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The port goes in first; its digits cannot be mistaken for the %2 that the second arg()
    // fills.
    file.write(QStringLiteral("[database]\nkind=firebird\nhost=127.0.0.1\nport=%1\npath=/nada.fdb\n"
                              "user=SYSDBA\nconnect-timeout=5\n[reports]\ndirectory=%2\n")
                   .arg(port)
                   .arg(QStringLiteral(KSV_REPORTS_DIR))
                   .toUtf8());
    file.close();
    QFile::setPermissions(config, QFile::ReadOwner | QFile::WriteOwner);
    const testsupport::HostRun host =
        run({QStringLiteral("--filter"), QStringLiteral("Mês passado"), QStringLiteral("--pdf"),
             output(QStringLiteral("out.pdf"))},
            config);
    QCOMPARE(host.exitCode, 1);
    // Only that some reason was told is checked here, not its wording.
    QVERIFY(!host.err.trimmed().isEmpty());
    QVERIFY(!QFile::exists(output(QStringLiteral("out.pdf"))));
}

void tst_UnattendedRun::failsOnAFullDiskLeavingNoFile()
{
    // What the system lets this process write ends after 4 KiB, as a full disk does.
    const QString file = output(QStringLiteral("out.pdf"));
    // Writing past the limit raises SIGXFSZ, which kills a process that neither ignores nor
    // handles it. Exit code 1 with a message therefore shows that the host met a failed write and
    // ended in its own way. The PDF has to be larger than the limit for this to be tested at all.
    const testsupport::HostRun host = run(
        {QStringLiteral("--filter"), QStringLiteral("Mês passado"), QStringLiteral("--pdf"), file},
        {}, QStringLiteral("ulimit -f 4"));
    QCOMPARE(host.exitCode, 1);
    QVERIFY(!host.err.trimmed().isEmpty());
    QVERIFY(!QFile::exists(file));
    QVERIFY(!QFile::exists(file + QStringLiteral(".lock")));
}

void tst_UnattendedRun::refusesAFileAnotherRunWrites()
{
    const QString file = output(QStringLiteral("out.pdf"));
    // The name must be the one the host gives its own lock, the output path with ".lock" added, or
    // the two would not meet.
    QLockFile other(file + QStringLiteral(".lock"));
    // The zero means no waiting: nobody else should hold this lock in a fresh folder.
    QVERIFY(other.tryLock(0));
    const testsupport::HostRun host = run(
        {QStringLiteral("--filter"), QStringLiteral("Mês passado"), QStringLiteral("--pdf"), file});
    QCOMPARE(host.exitCode, 1);
    QVERIFY2(QString::fromUtf8(host.err).contains(QStringLiteral("outra execução")),
             host.err.constData());
    QVERIFY(!QFile::exists(file));
    other.unlock();
    // The same command succeeds once the lock is released, which proves that the lock alone caused
    // the refusal.
    QCOMPARE(run({QStringLiteral("--filter"), QStringLiteral("Mês passado"),
                  QStringLiteral("--pdf"), file})
                 .exitCode,
             0);
}

// The test process needs no window system, since the reports are made in the host's process.
QTEST_GUILESS_MAIN(tst_UnattendedRun)
#include "tst_unattendedrun.moc"
