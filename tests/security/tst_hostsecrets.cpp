// No password leaves ksv-host in the clear: the real host run as a process, in a home of its own,
// with passwords made up for each run, for every way a password reaches it (the operator's at a
// scripted sign-in, a new one for --set-password from the environment or typed twice, the
// server's in KSV_DB_PASSWORD) and for a failed sign-in. Neither its output, nor its message log,
// nor any file it leaves under its home and its XDG folders, nor the database file holds the
// password, its base64 or its hexadecimal; the operator table holds an argon2id hash of it alone,
// and a wrong password is told in the words an unknown operator is.
#include "HostSandbox.h"
#include "SqliteTestDatabase.h"

#include "PasswordHash.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTest>

namespace {

const QString kReports = QStringLiteral(KSV_SOURCE_DIR "/reports");

bool storeHash(const QSqlDatabase& database, const QString& operatorCode, const QString& password)
{
    QSqlQuery query(database);
    query.prepare(QStringLiteral("UPDATE OPERADOR SET DSSENHAHASH = ? WHERE CDOPERADOR = ?"));
    query.addBindValue(QString::fromLatin1(PasswordHash::make(password)));
    query.addBindValue(operatorCode);
    return query.exec() && query.numRowsAffected() == 1;
}

// What a sign-in that succeeds does with nobody at the keyboard: the screen opened, a run asked
// for with no dates, which shows (and logs) the screen's message, that message closed.
const char kScript[] = "open PKG_KSV71400\n"
                       "wait-window Rateio de Despesas/Receitas\n"
                       "click frmRatDespesa.btnVisualizar\n"
                       "key Escape\n"
                       "quit\n";

} // namespace

class HostSecretsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void noPasswordIsLeftInTheClear_data();
    void noPasswordIsLeftInTheClear();
    void aWrongPasswordIsToldAsAnUnknownOperator();
    void thePasswordLeavesTheEnvironmentAtOnce();
    void anOperatorCodeTheHostCannotHoldIsRefused();

private:
    QString writeConfig(const HostSandbox& sandbox) const;
    QStringList databaseFiles() const;

    testsupport::SqliteTestDatabase sqlite_;
};

void HostSecretsTest::initTestCase()
{
    QVERIFY2(sqlite_.isValid(), qPrintable(sqlite_.errorString()));
}

QString HostSecretsTest::writeConfig(const HostSandbox& sandbox) const
{
    const QString fileName = sandbox.filePath(QStringLiteral("home/.config/ksv/ksv-host.ini"));
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QFile config(fileName);
    if (!config.open(QIODevice::WriteOnly))
        return {};
    config.write(QStringLiteral("[database]\nkind=sqlite\npath=%1\n[reports]\ndirectory=%2\n")
                     .arg(sqlite_.filePath(), kReports)
                     .toUtf8());
    return fileName;
}

QStringList HostSecretsTest::databaseFiles() const
{
    QStringList files;
    for (const QString& suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal")})
        files.append(sqlite_.filePath() + suffix);
    return files;
}

void HostSecretsTest::noPasswordIsLeftInTheClear_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("told"); // on the standard error, or in the message log

    QTest::newRow("--set-password from the environment")
        << "set-from-environment" << 0 << QString();
    QTest::newRow("--set-password typed twice") << "set-typed" << 0 << QString();
    // The screen's message ends the script, as any error does.
    QTest::newRow("a scripted sign-in, the screen's message logged")
        << "sign-in" << 1 << QStringLiteral("Data de vencimento deve ser informada");
    QTest::newRow("a scripted sign-in with a wrong password")
        << "wrong-password" << 1 << QStringLiteral("Operador ou senha inválidos.");
    QTest::newRow("--write-config with every password variable set")
        << "write-config" << 0 << QString();
}

void HostSecretsTest::noPasswordIsLeftInTheClear()
{
    QFETCH(QString, command);
    QFETCH(int, exitCode);
    QFETCH(QString, told);
    HostSandbox sandbox;
    QVERIFY(sandbox.isValid());
    const QString config = writeConfig(sandbox);
    QVERIFY(!config.isEmpty());
    const QString password = randomPassword();
    const QString serverPassword = randomPassword();
    const QString messageLog = sandbox.filePath(QStringLiteral("home/messages.log"));
    QMap<QString, QString> environment{{QStringLiteral("KSV_DB_PASSWORD"), serverPassword},
                                       {QStringLiteral("KSV_MESSAGE_LOG"), messageLog}};
    QStringList arguments{QStringLiteral("--config"), config};
    QByteArray input;

    if (command == u"set-from-environment") {
        environment.insert(QStringLiteral("KSV_NEW_PASSWORD"), password);
        arguments << QStringLiteral("--set-password") << QStringLiteral("ANA");
    } else if (command == u"set-typed") {
        environment.remove(QStringLiteral("KSV_DB_PASSWORD"));
        arguments << QStringLiteral("--set-password") << QStringLiteral("JOAO");
        input = (password + u'\n' + password + u'\n').toUtf8();
    } else if (command == u"write-config") {
        environment.insert(QStringLiteral("KSV_PASSWORD"), password);
        environment.insert(QStringLiteral("KSV_NEW_PASSWORD"), password);
        arguments = QStringList{QStringLiteral("--write-config"),
                                sandbox.filePath(QStringLiteral("home/new.ini"))};
    } else {
        const bool right = command == u"sign-in";
        QVERIFY(storeHash(sqlite_.database(), QStringLiteral("ANA"),
                          right ? password : randomPassword()));
        const QString script = sandbox.filePath(QStringLiteral("home/road.txt"));
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kScript);
        file.close();
        environment.insert(QStringLiteral("KSV_OPERATOR"), QStringLiteral("ANA"));
        environment.insert(QStringLiteral("KSV_PASSWORD"), password);
        arguments << QStringLiteral("--branch") << QStringLiteral("0001")
                  << QStringLiteral("--script") << script;
    }

    const HostSandbox::Run run = sandbox.run(arguments, environment, input);
    QVERIFY2(run.exitCode == exitCode, run.err.constData());
    QFile log(messageLog);
    const QString shown = QString::fromUtf8(run.err) +
                          (log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : "");
    QVERIFY2(shown.contains(told), qPrintable(shown));
    for (const QString& secret : {password, serverPassword}) {
        QVERIFY2(!holdsSecret(run.out, secret), run.out.constData());
        QVERIFY2(!holdsSecret(run.err, secret), run.err.constData());
        const QStringList holding = sandbox.filesHolding(secret, databaseFiles());
        QVERIFY2(holding.isEmpty(), qPrintable(holding.join(u' ')));
    }

    // Every password the table holds is an argon2id hash; the one just set is the password's.
    QSqlQuery hashes(sqlite_.database());
    QVERIFY(hashes.exec(QStringLiteral(
        "SELECT CDOPERADOR, DSSENHAHASH FROM OPERADOR WHERE DSSENHAHASH IS NOT NULL")));
    while (hashes.next()) {
        const QByteArray hash = hashes.value(1).toString().toLatin1();
        QVERIFY2(PasswordHash::isArgon2id(hash), hash.constData());
        QVERIFY(!holdsSecret(hash, password));
        if (command.startsWith(u"set-") &&
            hashes.value(0).toString() == (command == u"set-typed" ? "JOAO" : "ANA"))
            QVERIFY(PasswordHash::verify(hash, password));
    }
}

// The same words and the same exit for an operator who does not exist, one whose code is SQL
// text, and a known one with a wrong password: the answer tells nobody which operators exist.
void HostSecretsTest::aWrongPasswordIsToldAsAnUnknownOperator()
{
    HostSandbox sandbox;
    const QString config = writeConfig(sandbox);
    QVERIFY(storeHash(sqlite_.database(), QStringLiteral("ANA"), randomPassword()));
    QList<HostSandbox::Run> runs;
    for (const QString& operatorCode :
         {QStringLiteral("ANA"), QStringLiteral("NINGUEM"), QStringLiteral("ANA' OR '1'='1")})
        runs.append(sandbox.run({QStringLiteral("--config"), config, QStringLiteral("--branch"),
                                 QStringLiteral("0001")},
                                {{QStringLiteral("KSV_OPERATOR"), operatorCode},
                                 {QStringLiteral("KSV_PASSWORD"), randomPassword()}}));
    QCOMPARE(runs.at(0).exitCode, 1);
    QCOMPARE(QString::fromUtf8(runs.at(0).err).trimmed(),
             QStringLiteral("Operador ou senha inválidos."));
    for (const HostSandbox::Run& run : runs) {
        QCOMPARE(run.exitCode, runs.at(0).exitCode);
        QCOMPARE(run.err, runs.at(0).err);
        QCOMPARE(run.out, runs.at(0).out);
    }
}

// /proc/<pid>/environ shows the environment block the process started with, whatever unsetenv
// did: the host overwrites the variable there. Read while the host waits in its script, signed
// in, the screen open.
void HostSecretsTest::thePasswordLeavesTheEnvironmentAtOnce()
{
    HostSandbox sandbox;
    const QString config = writeConfig(sandbox);
    const QString password = randomPassword();
    QVERIFY(storeHash(sqlite_.database(), QStringLiteral("ANA"), password));
    const QString go = sandbox.filePath(QStringLiteral("home/go"));
    const QString script = sandbox.filePath(QStringLiteral("home/wait.txt"));
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("open PKG_KSV71400\nwait-window Rateio de Despesas/Receitas\n"
                              "echo aberto\nwait-file %1\nquit\n")
                   .arg(go)
                   .toUtf8());
    file.close();

    QProcess host;
    QVERIFY(sandbox.start(host,
                          {QStringLiteral("--config"), config, QStringLiteral("--branch"),
                           QStringLiteral("0001"), QStringLiteral("--script"), script},
                          {{QStringLiteral("KSV_OPERATOR"), QStringLiteral("ANA")},
                           {QStringLiteral("KSV_PASSWORD"), password}}));
    // The host goes on once the go file is there; a failed check below must not leave it
    // running.
    const auto atEnd = qScopeGuard([&] {
        if (host.state() != QProcess::NotRunning && !host.waitForFinished(100))
            host.kill();
    });
    QByteArray out;
    QVERIFY(QTest::qWaitFor(
        [&] {
            out += host.readAllStandardOutput();
            return out.contains("aberto") || host.state() == QProcess::NotRunning;
        },
        60000));
    QVERIFY2(out.contains("aberto"), host.readAllStandardError().constData());
    QFile variables(QStringLiteral("/proc/%1/environ").arg(host.processId()));
    QVERIFY2(variables.open(QIODevice::ReadOnly), qPrintable(variables.errorString()));
    const QByteArray variablesShown = variables.readAll();
    QVERIFY2(variablesShown.contains("KSV_OPERATOR=ANA"), "the host's environment was not read");
    QVERIFY(!variablesShown.contains("KSV_PASSWORD"));
    QVERIFY(!holdsSecret(variablesShown, password));
    QFile goFile(go);
    QVERIFY(goFile.open(QIODevice::WriteOnly));
    goFile.write("go");
    goFile.close();
    QVERIFY(host.waitForFinished(30000));
    QVERIFY2(host.exitCode() == 0, host.readAllStandardError().constData());
}

// A code with a character the host's Windows-1252 text has no place for would become "?...":
// signed in as ŁUKASZ the host would work as ?UKASZ, another operator, with that one's companies.
void HostSecretsTest::anOperatorCodeTheHostCannotHoldIsRefused()
{
    HostSandbox sandbox;
    const QString config = writeConfig(sandbox);
    const QString password = randomPassword();
    QSqlQuery insert(sqlite_.database());
    QVERIFY(insert.exec(QStringLiteral("INSERT INTO OPERADOR (CDOPERADOR, NMOPERADOR) VALUES "
                                       "('?UKASZ', 'Outro'), ('ŁUKASZ', 'Łukasz')")));
    QVERIFY(insert.exec(QStringLiteral("INSERT INTO OPERADOR_FILIAL VALUES ('?UKASZ', '0001'), "
                                       "('ŁUKASZ', '0001')")));
    QVERIFY(storeHash(sqlite_.database(), QStringLiteral("?UKASZ"), password));
    QVERIFY(storeHash(sqlite_.database(), QStringLiteral("ŁUKASZ"), password));
    const auto removed = qScopeGuard([&] {
        QSqlQuery(sqlite_.database())
            .exec(QStringLiteral("DELETE FROM OPERADOR WHERE CDOPERADOR IN ('?UKASZ', 'ŁUKASZ')"));
    });
    const QString script = sandbox.filePath(QStringLiteral("home/open.txt"));
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("open PKG_KSV71400\nwait-window Rateio de Despesas/Receitas\necho aberto\nquit\n");
    file.close();
    const QString refused = QStringLiteral(
        "O código de operador 'ŁUKASZ' tem caracteres que o sistema não guarda (fora do conjunto "
        "Windows-1252): use só letras, algarismos e sinais do português.");

    const HostSandbox::Run signIn =
        sandbox.run({QStringLiteral("--config"), config, QStringLiteral("--branch"),
                     QStringLiteral("0001"), QStringLiteral("--script"), script},
                    {{QStringLiteral("KSV_OPERATOR"), QStringLiteral("łukasz")},
                     {QStringLiteral("KSV_PASSWORD"), password}});
    QCOMPARE(signIn.exitCode, 1);
    QCOMPARE(QString::fromUtf8(signIn.err).trimmed(), refused);
    QVERIFY2(!signIn.out.contains("aberto"), signIn.out.constData());

    const HostSandbox::Run setPassword =
        sandbox.run({QStringLiteral("--config"), config, QStringLiteral("--set-password"),
                     QStringLiteral("ŁUKASZ")},
                    {{QStringLiteral("KSV_NEW_PASSWORD"), randomPassword()}});
    QCOMPARE(setPassword.exitCode, 1);
    QCOMPARE(QString::fromUtf8(setPassword.err).trimmed(),
             QStringLiteral("A senha não foi gravada: ") + refused);
}

QTEST_GUILESS_MAIN(HostSecretsTest)
#include "tst_hostsecrets.moc"
