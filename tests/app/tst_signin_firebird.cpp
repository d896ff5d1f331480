/*
 * Signs operators in through OperatorAuthenticator and compares the outcome, the message, the
 * moduFili flag and the branch list with a table of cases. The suite set-up opens one named
 * connection, starts a transaction on it and writes two generated passwords there. The
 * authenticator is given that same connection name, because the uncommitted passwords can be seen
 * only from inside that transaction.
 */
#include "FirebirdTestServer.h"
#include "TestPasswords.h"

#include "OperatorAuthenticator.h"
#include "OperatorPasswordWriter.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

// Signing in on the Firebird server of the test fixture. Passwords are set inside a transaction
// the test rolls back, so the shared database stays as it was.
class tst_SignInFirebird : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void signsInAndRefusesOnTheServer_data();
    void signsInAndRefusesOnTheServer();

private:
    testsupport::FirebirdTestServer server_;
    QString connectionName_;
    QString anaPassword_;
    QString joaoPassword_;
};

void tst_SignInFirebird::initTestCase()
{
    QVERIFY2(server_.isValid(), qPrintable(server_.errorString()));
    QSqlDatabase database = server_.open();
    QVERIFY2(database.isOpen(), qPrintable(database.lastError().text()));
    connectionName_ = database.connectionName();
    // Has to come before the first setPassword, or the new passwords would fall outside what
    // cleanupTestCase rolls back.
    QVERIFY(database.transaction());
    anaPassword_ = testpasswords::generate();
    joaoPassword_ = testpasswords::generate();
    const OperatorPasswordWriter writer(connectionName_);
    writer.setPassword(QStringLiteral("ANA"), anaPassword_);
    writer.setPassword(QStringLiteral("JOAO"), joaoPassword_);
}

void tst_SignInFirebird::cleanupTestCase()
{
    // The name is still empty when the set-up stopped before the connection opened, and then there
    // is nothing to undo. The false argument keeps the lookup from opening a closed connection.
    if (!connectionName_.isEmpty())
        QSqlDatabase::database(connectionName_, false).rollback();
}

void tst_SignInFirebird::signsInAndRefusesOnTheServer_data()
{
    QTest::addColumn<QString>("operatorCode");
    QTest::addColumn<int>("password"); // 0 ANA's, 1 JOAO's, 2 made up
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<bool>("moduFili");
    QTest::addColumn<QStringList>("branches");

    QTest::newRow("ANA") << "ANA" << 0 << true << false
                         << QStringList{QStringLiteral("0001"), QStringLiteral("0002"),
                                        QStringLiteral("0003")};
    // The code is typed in lower case and must still find the operator whose password was set as
    // JOAO.
    QTest::newRow("JOAO") << "joao" << 1 << true << true << QStringList{QStringLiteral("0002")};
    // Index 1 gives JOAO's valid password under ANA's code: a password is good only for its own
    // operator.
    QTest::newRow("wrong password") << "ANA" << 1 << false << false << QStringList();
    QTest::newRow("unknown operator") << "NINGUEM" << 0 << false << false << QStringList();
}

void tst_SignInFirebird::signsInAndRefusesOnTheServer()
{
    QFETCH(QString, operatorCode);
    QFETCH(int, password);
    QFETCH(bool, signedIn);
    QFETCH(bool, moduFili);
    QFETCH(QStringList, branches);

    const QString typed = password == 0   ? anaPassword_
                          : password == 1 ? joaoPassword_
                                          : testpasswords::generate();
    const OperatorAuthenticator authenticator(connectionName_);
    const auto result = authenticator.authenticate(operatorCode, typed);
    QCOMPARE(result.signedIn(), signedIn);
    QCOMPARE(result.message, signedIn ? QString() : QStringLiteral("Operador ou senha inválidos."));
    QCOMPARE(result.account.moduFili, moduFili);
    QStringList codes;
    for (const auto& branch : result.account.branches)
        codes.append(branch.code);
    // Compares the order of the branch codes as well as their presence.
    QCOMPARE(codes, branches);
}

QTEST_GUILESS_MAIN(tst_SignInFirebird)
#include "tst_signin_firebird.moc"
