// The server's password on its way through ksv-host, against the Firebird server of the test
// fixture: given in KSV_DB_PASSWORD (right and wrong) or typed at the host's prompt, it opens the
// connection and then appears in no output and no file under the host's home and XDG folders; the
// settings file names the server user and is kept to its owner. Nothing is written to the shared
// database: the operators named are not there.
#include "FirebirdTestServer.h"
#include "HostSandbox.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QTest>

#include <sys/stat.h>

// Runs the host once per data row, in a fresh sandbox, against a settings file that points at the
// fixture's server. Each row picks how the server's password arrives, what the host is asked to do
// and which message must follow. The password comes from the connection opened in initTestCase, so
// the rows depend on that having succeeded. After the run, the same secrets are looked for in both
// output streams and in the sandbox's files.
class HostSecretsFirebirdTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void theServerPasswordIsLeftNowhere_data();
    void theServerPasswordIsLeftNowhere();

private:
    testsupport::FirebirdTestServer server_;
    QString serverPassword_;
};

void HostSecretsFirebirdTest::initTestCase()
{
    QVERIFY2(server_.isValid(), qPrintable(server_.errorString()));
    const QSqlDatabase database = server_.open();
    QVERIFY2(database.isOpen(), qPrintable(database.lastError().text()));
    serverPassword_ = database.password();
    // With an empty password the rows would have nothing to look for, and their searches would
    // prove nothing.
    QVERIFY(!serverPassword_.isEmpty());
}

void HostSecretsFirebirdTest::theServerPasswordIsLeftNowhere_data()
{
    QTest::addColumn<QString>("given"); // "environment", "wrong", "typed"
    QTest::addColumn<QString>("command");
    // Shows how far the host got: words about the operator mean the server accepted the password,
    // words about the connection mean it did not.
    QTest::addColumn<QString>("told");

    QTest::newRow("--set-password, the server's in KSV_DB_PASSWORD")
        << "environment"
        << "set-password" << QStringLiteral("o operador 'NINGUEM' não está cadastrado");
    QTest::newRow("--set-password, the server's typed at the prompt")
        << "typed"
        << "set-password" << QStringLiteral("o operador 'NINGUEM' não está cadastrado");
    QTest::newRow("--set-password, a wrong one in KSV_DB_PASSWORD")
        << "wrong"
        << "set-password" << QStringLiteral("Não foi possível conectar ao banco de dados");
    QTest::newRow("a scripted sign-in, the server's in KSV_DB_PASSWORD")
        << "environment"
        << "sign-in" << QStringLiteral("Operador ou senha inválidos.");
    QTest::newRow("a scripted sign-in, a wrong one in KSV_DB_PASSWORD")
        << "wrong"
        << "sign-in" << QStringLiteral("Não foi possível conectar ao banco de dados");
}

void HostSecretsFirebirdTest::theServerPasswordIsLeftNowhere()
{
    QFETCH(QString, given);
    QFETCH(QString, command);
    QFETCH(QString, told);
    HostSandbox sandbox;
    QVERIFY(sandbox.isValid());
    const QString config = sandbox.filePath(QStringLiteral("home/host.ini"));
    QFile file(config);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The settings carry the user but no password, so the host has to take it from the variable or
    // ask for it.
    file.write(QStringLiteral("[database]\nkind=firebird\nhost=%1\nport=%2\npath=%3\nuser=%4\n")
                   .arg(server_.hostName())
                   .arg(server_.port())
                   .arg(server_.databasePath(), server_.userName())
                   .toUtf8());
    // Closing flushes the buffered text, which the host's process must find on disk.
    file.close();
    // Starts out readable by group and others, so the check at the end can pass only if the run
    // narrowed the permissions.
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                QFile::ReadOther));

    const QString wrong = randomPassword();
    const QString operatorPassword = randomPassword();
    QMap<QString, QString> environment;
    QByteArray input;
    // A typed password leaves KSV_DB_PASSWORD unset, so the host has to prompt; the newline ends
    // the typed line.
    if (given == u"typed")
        input = (serverPassword_ + u'\n').toUtf8();
    else
        environment.insert(QStringLiteral("KSV_DB_PASSWORD"),
                           given == u"wrong" ? wrong : serverPassword_);
    QStringList arguments{QStringLiteral("--config"), config};
    if (command == u"set-password") {
        arguments << QStringLiteral("--set-password") << QStringLiteral("NINGUEM");
        environment.insert(QStringLiteral("KSV_NEW_PASSWORD"), operatorPassword);
    } else {
        arguments << QStringLiteral("--operator") << QStringLiteral("NINGUEM")
                  << QStringLiteral("--branch") << QStringLiteral("0001");
        environment.insert(QStringLiteral("KSV_PASSWORD"), operatorPassword);
        environment.insert(QStringLiteral("KSV_MESSAGE_LOG"),
                           sandbox.filePath(QStringLiteral("home/messages.log")));
    }

    const HostSandbox::Run run = sandbox.run(arguments, environment, input);
    // Even the right server password ends in 1, as NINGUEM is not registered; the message tells
    // the cases apart.
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(QString::fromUtf8(run.err).contains(told), run.err.constData());
    // Finding the prompt proves the password was asked for, not obtained some other way.
    if (given == u"typed")
        QVERIFY2(QString::fromUtf8(run.err).contains(
                     QStringLiteral("Senha do usuário '%1' no servidor de banco de dados: ")
                         .arg(server_.userName())),
                 run.err.constData());
    for (const QString& secret : {serverPassword_, wrong, operatorPassword}) {
        QVERIFY2(!holdsSecret(run.out, secret), run.out.constData());
        QVERIFY2(!holdsSecret(run.err, secret), run.err.constData());
        const QStringList holding = sandbox.filesHolding(secret);
        QVERIFY2(holding.isEmpty(), qPrintable(holding.join(u' ')));
    }
    // Qt also reports the current user's rights as the User bits, which are masked out. A file of
    // mode 0600 gives 0x6600 and leaves 0x6000, the two Owner bits; the initial 0644 would leave
    // 0x6044 and fail.
    QCOMPARE(QFile::permissions(config) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
             QFile::ReadOwner | QFile::WriteOwner);
}

QTEST_GUILESS_MAIN(HostSecretsFirebirdTest)
#include "tst_hostsecrets_firebird.moc"
