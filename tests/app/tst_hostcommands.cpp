/*
 * Starts the host program as a child process and checks its exit code, its output and what it
 * leaves in the database or on disk. initTestCase() writes one config file that points at a SQLite
 * database shared by the whole class. Most tests then go through runHost() and look at the
 * operator's row afterwards, with storedHash() or a query of their own. As rows changed by one
 * test stay changed for the next, the sign-in tests first store the password and failure count
 * they rely on.
 */
#include "HostProcess.h"
#include "SqliteTestDatabase.h"
#include "TestPasswords.h"

#include "HostSettings.h"
#include "OperatorAuthenticator.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

// ksv-host run as a process: its commands that need no window, and a scripted sign-in.
class tst_HostCommands : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void theHelpListsEveryOption();
    // Qt Test calls a slot ending in _data first and then runs the slot of the same name once for
    // each row it added.
    void eachCommandsHelpIsInPortuguese_data();
    void eachCommandsHelpIsInPortuguese();
    void aWrittenConfigFileIsTheOwnersAlone();
    void setPasswordFromTheEnvironment();
    void setPasswordFromTheInputTwice_data();
    void setPasswordFromTheInputTwice();
    void aScriptedSignInIsChecked_data();
    void aScriptedSignInIsChecked();
    void triesMadeAtOnceByManyHostsWaitTheirTurns();

private:
    // What a finished host left, with both streams decoded from UTF-8 so accented messages can be
    // compared as text.
    struct Run {
        int exitCode = -1;
        QString out;
        QString err;
    };
    Run runHost(const QStringList& arguments, const QMap<QString, QString>& environment = {},
                const QByteArray& input = {}) const;
    QString storedHash(const QString& operatorCode) const;

    testsupport::SqliteTestDatabase sqlite_;
    QTemporaryDir folder_;
    // Empty until initTestCase() has written the file, which every run with -c or --config depends
    // on.
    QString configFile_;
};

void tst_HostCommands::initTestCase()
{
    // The members are built with the test object, where a failure cannot be reported; checked
    // here, a failure keeps the tests from running at all.
    QVERIFY2(sqlite_.isValid(), qPrintable(sqlite_.errorString()));
    QVERIFY(folder_.isValid());
    configFile_ = folder_.filePath(QStringLiteral("host.ini"));
    // The local QFile closes when the function ends, so the text is on disk before any host reads
    // it.
    QFile config(configFile_);
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write(
        QStringLiteral("[database]\nkind=sqlite\npath=%1\n").arg(sqlite_.filePath()).toUtf8());
}

tst_HostCommands::Run tst_HostCommands::runHost(const QStringList& arguments,
                                                const QMap<QString, QString>& environment,
                                                const QByteArray& input) const
{
    // The caller's variables are laid over the helper's environment and replace any of the same
    // name.
    QProcessEnvironment variables = testsupport::environmentWithoutSecrets();
    for (auto it = environment.cbegin(); it != environment.cend(); ++it)
        variables.insert(it.key(), it.value());
    // Inserted last so no caller can override it: the host's per-user settings then resolve inside
    // the temporary folder and not in the home of whoever runs the tests.
    variables.insert(QStringLiteral("XDG_CONFIG_HOME"), folder_.filePath(QStringLiteral("xdg")));
    const testsupport::HostRun run = testsupport::runHost(arguments, variables, input);
    return Run{run.exitCode, QString::fromUtf8(run.out), QString::fromUtf8(run.err)};
}

QString tst_HostCommands::storedHash(const QString& operatorCode) const
{
    QSqlQuery query(sqlite_.database());
    query.prepare(QStringLiteral("SELECT DSSENHAHASH FROM OPERADOR WHERE CDOPERADOR = ?"));
    query.addBindValue(operatorCode);
    // The marker keeps a missing row or a failed query apart from a row whose hash is NULL, which
    // reads as an empty string.
    if (!query.exec() || !query.next())
        return QStringLiteral("<no row>");
    return query.value(0).toString();
}

void tst_HostCommands::theHelpListsEveryOption()
{
    const Run run = runHost({QStringLiteral("--help")});
    QCOMPARE(run.exitCode, 0);
    // Plain UTF-8 literals, so each can serve directly as the failure message; they are decoded
    // for the search because some have accents.
    for (const char* option :
         {"--config <arquivo>", "--open <módulo>", "--set-password <operador>",
          "--write-config <arquivo>", "--operator <operador>", "--branch <filial>", "--help",
          "--version", "KSV_DB_PASSWORD", "KSV_OPERATOR", "KSV_PASSWORD", "KSV_NEW_PASSWORD"})
        QVERIFY2(run.out.contains(QString::fromUtf8(option)), option);
}

void tst_HostCommands::eachCommandsHelpIsInPortuguese_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("ksv-host") << QStringLiteral("ksv-host");
    QTest::newRow("ksv-sampledata") << QStringLiteral("ksv-sampledata");
}

// Qt's parser words ("Uso:", "Opções:", its own options' help) as the rest of the help.
void tst_HostCommands::eachCommandsHelpIsInPortuguese()
{
    QFETCH(QString, program);
    QProcess command;
    command.setProcessEnvironment(testsupport::environmentWithoutSecrets());
    // Started directly, since runHost() takes no program name; KSV_PACKAGE_DIR has to name the
    // folder holding both programs.
    command.start(QDir(qEnvironmentVariable("KSV_PACKAGE_DIR")).absoluteFilePath(program),
                  {QStringLiteral("--help")});
    // Also false when the program could not be started, so a missing file fails here and not at
    // the exit code.
    QVERIFY(command.waitForFinished(30000));
    QCOMPARE(command.exitCode(), 0);
    const QString help = QString::fromUtf8(command.readAllStandardOutput());
    for (const char* word : {"Uso: ", "Opções:", "Mostra a ajuda"})
        QVERIFY2(help.contains(QString::fromUtf8(word)), qPrintable(help));
    // The English words must be absent as well, or a help text translated only in part would pass.
    for (const char* word : {"Usage:", "Options:", "Displays "})
        QVERIFY2(!help.contains(QString::fromUtf8(word)), qPrintable(help));
}

void tst_HostCommands::aWrittenConfigFileIsTheOwnersAlone()
{
    const QString fileName = folder_.filePath(QStringLiteral("new.ini"));
    const Run run = runHost({QStringLiteral("--write-config"), fileName});
    QCOMPARE(run.exitCode, 0);
    // On Unix Qt reports the owner's rights twice, as Owner and as User flags. The mask drops the
    // Owner ones, so a file with mode 0600 leaves exactly ReadUser and WriteUser.
    QCOMPARE(QFileInfo(fileName).permissions() &
                 (QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser |
                  QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                  QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
             QFileDevice::ReadUser | QFileDevice::WriteUser);
    // Read back through the host's own settings reader, so this also shows that the written file
    // can be parsed.
    const HostSettings written = HostSettings::read(fileName);
    QCOMPARE(written.database.dialect, gul::SqlDialect::Sqlite);
    QVERIFY2(written.database.database.endsWith(QStringLiteral("/sample.sqlite")),
             qPrintable(written.database.database));
    QCOMPARE(written.database.port, -1);
    QVERIFY(written.database.userName.isEmpty());

    // A second run leaves the file as it is.
    QFile::setPermissions(fileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Kept to compare byte for byte after the second run, which has to refuse with exit code 1 and
    // change nothing.
    const QByteArray before = file.readAll();
    file.close();
    const Run again = runHost({QStringLiteral("--write-config"), fileName});
    QCOMPARE(again.exitCode, 1);
    QVERIFY2(again.err.contains(QStringLiteral("já existe")), qPrintable(again.err));
    // Opened afresh so that reading starts at the beginning and sees what the second run left.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
}

void tst_HostCommands::setPasswordFromTheEnvironment()
{
    const QString password = testpasswords::generate();
    // The operator is typed as "ana", while the answer and the stored row say ANA: the code is
    // matched without regard to the case typed.
    const Run run = runHost({QStringLiteral("--config"), configFile_,
                             QStringLiteral("--set-password"), QStringLiteral("ana")},
                            {{QStringLiteral("KSV_NEW_PASSWORD"), password}});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out.trimmed(), QStringLiteral("Senha do operador ANA gravada."));
    QVERIFY(!run.out.contains(password) && !run.err.contains(password));
    const QString hash = storedHash(QStringLiteral("ANA"));
    // The prefix marks an encoded Argon2id hash, so the column holds neither the plain password
    // nor another scheme's hash.
    QVERIFY2(hash.startsWith(QStringLiteral("$argon2id$")), qPrintable(hash));
    QVERIFY(!hash.contains(password));
    // Signing in shows that the hash belongs to this password, which the prefix alone would not.
    const OperatorAuthenticator authenticator(sqlite_.connectionName());
    QVERIFY(authenticator.authenticate(QStringLiteral("ANA"), password).signedIn());

    const Run unknown = runHost({QStringLiteral("--config"), configFile_,
                                 QStringLiteral("--set-password"), QStringLiteral("NINGUEM")},
                                {{QStringLiteral("KSV_NEW_PASSWORD"), password}});
    QCOMPARE(unknown.exitCode, 1);
    QVERIFY2(unknown.err.contains(QStringLiteral("o operador 'NINGUEM' não está cadastrado")),
             qPrintable(unknown.err));
}

void tst_HostCommands::setPasswordFromTheInputTwice_data()
{
    QTest::addColumn<bool>("same");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error");

    QTest::newRow("the same twice") << true << 0 << "";
    QTest::newRow("two different") << false << 1 << "As senhas não conferem.";
}

void tst_HostCommands::setPasswordFromTheInputTwice()
{
    QFETCH(bool, same);
    QFETCH(int, exitCode);
    QFETCH(QString, error);

    // Both rows use JOAO in the same database. Without this, the hash stored by the first row
    // would still be there when the second expects none.
    QVERIFY(testpasswords::run(sqlite_.database(),
                               QStringLiteral("UPDATE OPERADOR SET DSSENHAHASH = NULL "
                                              "WHERE CDOPERADOR = 'JOAO'")));
    const QString password = testpasswords::generate();
    const QString second = same ? password : testpasswords::generate();
    // The input is two lines, the password and its repetition, each ended by a newline as if
    // typed.
    const Run run = runHost({QStringLiteral("-c"), configFile_, QStringLiteral("--set-password"),
                             QStringLiteral("JOAO")},
                            {}, (password + u'\n' + second + u'\n').toUtf8());
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(error), qPrintable(run.err));
    QVERIFY(!run.err.contains(password) && !run.out.contains(password));
    const OperatorAuthenticator authenticator(sqlite_.connectionName());
    // After two different entries the first password must not work and the hash must still be
    // empty: a mismatch stores nothing.
    QCOMPARE(authenticator.authenticate(QStringLiteral("JOAO"), password).signedIn(), same);
    QCOMPARE(storedHash(QStringLiteral("JOAO")).isEmpty(), !same);
}

void tst_HostCommands::aScriptedSignInIsChecked_data()
{
    QTest::addColumn<bool>("rightPassword");
    QTest::addColumn<QString>("branch");
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QString>("error");

    // Extra arguments for the rows that also ask for a module, so the refusal is checked with and
    // without one to open.
    const QStringList open{QStringLiteral("--open"), QStringLiteral("PKG_KSV71400")};
    QTest::newRow("wrong password")
        << false << "0001" << QStringList() << "Operador ou senha inválidos.";
    // The frame and the module are made ready while the password is hashed; nothing shows.
    QTest::newRow("wrong password, a module to open")
        << false << "0001" << open << "Operador ou senha inválidos.";
    // The password is right here, so the refusal comes from the branch alone, and the message
    // lists the branches she may use.
    QTest::newRow("a branch not hers")
        << true << "0009" << open
        << "A filial 0009 não é uma das filiais do operador (0001, 0002, 0003).";
}

void tst_HostCommands::aScriptedSignInIsChecked()
{
    QFETCH(bool, rightPassword);
    QFETCH(QString, branch);
    QFETCH(QStringList, extra);
    QFETCH(QString, error);

    const QString password = testpasswords::generate();
    QVERIFY(testpasswords::storeHash(sqlite_.database(), QStringLiteral("ANA"), password));
    // Clears the count and the waiting time left by earlier rows; otherwise the throttle could
    // delay this try and the exact count checked at the end would be off.
    QVERIFY(testpasswords::run(
        sqlite_.database(),
        QStringLiteral("UPDATE OPERADOR SET NRFALHASENHA = 0, NRLIBERASENHA = NULL")));
    // The wrong password is a newly generated one, and the offscreen platform lets the host run
    // without a display.
    const Run run = runHost(
        QStringList{QStringLiteral("-c"), configFile_, QStringLiteral("--operator"),
                    QStringLiteral("ANA"), QStringLiteral("--branch"), branch} +
            extra,
        {{QStringLiteral("KSV_PASSWORD"), rightPassword ? password : testpasswords::generate()},
         {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")}});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(error), qPrintable(run.err));
    QVERIFY(!run.err.contains(password));
    QSqlQuery failures(sqlite_.database());
    QVERIFY(failures.exec(
        QStringLiteral("SELECT NRFALHASENHA FROM OPERADOR WHERE CDOPERADOR = 'ANA'")));
    QVERIFY(failures.next());
    // A wrong password raises the count from 0 to 1; a refused branch with the right password
    // leaves it at 0.
    QCOMPARE(failures.value(0).toInt(), rightPassword ? 0 : 1);
}

// Eight hosts started at once, each signing ANA in from the environment with a wrong password,
// after two wrong ones before: the throttle's turns are the database's, so the passwords are
// checked at least 2 s apart (the wait after three wrong ones, growing as they are counted), none
// before its turn, and a try whose turn is more than 30 s away is not checked at all.
void tst_HostCommands::triesMadeAtOnceByManyHostsWaitTheirTurns()
{
    // Stored but given to no host, so every try that gets checked must fail.
    const QString password = testpasswords::generate();
    QVERIFY(testpasswords::storeHash(sqlite_.database(), QStringLiteral("ANA"), password));
    // Starting from two failures, the first wrong try is already the third, so the waits begin
    // with it.
    QVERIFY(testpasswords::run(
        sqlite_.database(),
        QStringLiteral("UPDATE OPERADOR SET NRFALHASENHA = 2, NRLIBERASENHA = NULL")));
    QProcessEnvironment variables = testsupport::environmentWithoutSecrets();
    variables.insert(QStringLiteral("XDG_CONFIG_HOME"), folder_.filePath(QStringLiteral("xdg")));
    variables.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    constexpr int kHosts = 8;
    std::vector<std::unique_ptr<QProcess>> hosts;
    // -1 means still running. The vector has its full size from the start, so each callback can
    // write to its own slot.
    std::vector<qint64> endedAt(kHosts, -1);
    QElapsedTimer clock;
    // Started before the first host, so every time includes the start-up of the process.
    clock.start();
    for (int i = 0; i < kHosts; ++i) {
        auto host = std::make_unique<QProcess>();
        // A copy for each host, since each gets a wrong password of its own.
        QProcessEnvironment own = variables;
        own.insert(QStringLiteral("KSV_PASSWORD"), testpasswords::generate());
        host->setProcessEnvironment(own);
        // Connected before start() so that no ending can be missed; i is captured by value because
        // the loop variable changes.
        connect(host.get(), &QProcess::finished, this,
                [&endedAt, &clock, i] { endedAt[i] = clock.elapsed(); });
        host->start(QDir(qEnvironmentVariable("KSV_PACKAGE_DIR"))
                        .absoluteFilePath(QStringLiteral("ksv-host")),
                    {QStringLiteral("-c"), configFile_, QStringLiteral("--operator"),
                     QStringLiteral("ANA"), QStringLiteral("--branch"), QStringLiteral("0001")});
        // The loop goes on without waiting for this host, so all eight compete for turns.
        hosts.push_back(std::move(host));
    }
    // qWaitFor runs the event loop that delivers finished(); a plain sleep would leave the times
    // at -1. A host that fails to start sends no such signal, and the wait then fails after 120 s.
    QVERIFY(QTest::qWaitFor(
        [&] {
            return std::all_of(endedAt.cbegin(), endedAt.cend(), [](qint64 t) { return t >= 0; });
        },
        120000));

    std::vector<qint64> checkedAt;
    int refused = 0;
    for (int i = 0; i < kHosts; ++i) {
        const QString err = QString::fromUtf8(hosts.at(i)->readAllStandardError());
        QCOMPARE(hosts.at(i)->exitCode(), 1);
        // Only tries whose password was checked count towards the spacing. The other answer
        // allowed is the refusal for too long a queue, and any other text fails the test.
        if (err.contains(QStringLiteral("Operador ou senha inválidos."))) {
            checkedAt.push_back(endedAt.at(i));
        } else {
            QVERIFY2(err.contains(QStringLiteral("Há outras tentativas de entrada deste operador "
                                                 "à espera; esta não foi conferida.")),
                     qPrintable(err));
            ++refused;
        }
    }
    // Hosts end in any order; once sorted, the index is the number of turns before an answer. The
    // fourth, at index 3, may then come no earlier than 6000 ms.
    std::sort(checkedAt.begin(), checkedAt.end());
    QString times;
    for (const qint64 at : checkedAt)
        times += QString::number(at) + u' ';
    qInfo("%d checked, %d refused; answers at %s ms", int(checkedAt.size()), refused,
          qPrintable(times));
    // The k-th answer comes no sooner than the k-1 turns before it: 2 s each at least.
    for (size_t k = 0; k < checkedAt.size(); ++k)
        QVERIFY2(checkedAt.at(k) >= qint64(2000 * k), qPrintable(times));
    // With a single answer the loop above would only have compared its time with 0, proving
    // nothing about the spacing.
    QVERIFY(checkedAt.size() >= 2);
    QSqlQuery failures(sqlite_.database());
    QVERIFY(failures.exec(
        QStringLiteral("SELECT NRFALHASENHA FROM OPERADOR WHERE CDOPERADOR = 'ANA'")));
    QVERIFY(failures.next());
    // Each checked try adds one to the starting 2 and a refused one adds nothing: with five
    // checked and three refused the count is 7.
    QCOMPARE(failures.value(0).toInt(), 2 + int(checkedAt.size()));
}

// The test process needs only a core application for its event loop; the hosts that need a
// platform get offscreen through their own environment.
QTEST_GUILESS_MAIN(tst_HostCommands)
#include "tst_hostcommands.moc"
