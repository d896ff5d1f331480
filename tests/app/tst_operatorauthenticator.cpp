/*
 * Proves sign-in end to end on a temporary SQLite file: who gets in, what each refusal says, and
 * how wrong passwords slow the next try. A try passes through begin(), which reserves a turn in
 * the operator's row, then the wait, then the password check and finish(), which counts a failure
 * or clears the count; authenticate() does it in one call and OperatorCheck hashes on a thread of
 * its own. The wait and the clock are passed in as functions, so long delays are proved without
 * spending them. The cases share one database, and init() resets its counts and turns.
 */
#include "SqliteTestDatabase.h"
#include "TestPasswords.h"

#include "OperatorAuthenticator.h"
#include "OperatorCheck.h"
#include "OperatorPasswordWriter.h"
#include "PasswordHash.h"
#include "ScriptedSignIn.h"

#include "gul/Gulvira.h"
#include "rtl/Exception.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The delays after wrong passwords are proved by wrongPasswordsInARowSlowTheNextAnswer; the
// other cases do not wait them out.
void noWait(std::chrono::milliseconds)
{
}

// The moment, in milliseconds since the epoch, from which the next try may be checked. No turn
// (NULL) reads as 0, and -1 means that the query failed or the operator has no row. Such a moment
// does not fit in 32 bits, hence toLongLong().
qint64 turnOfIn(const QSqlDatabase& database, const QString& code)
{
    QSqlQuery query(database);
    query.prepare(QStringLiteral("SELECT COALESCE(NRLIBERASENHA, 0) FROM OPERADOR WHERE "
                                 "CDOPERADOR = ?"));
    query.addBindValue(code);
    if (!query.exec() || !query.next())
        return -1;
    return query.value(0).toLongLong();
}

// Wrong passwords in a row, as the database keeps them; -1 when the query fails or there is no
// such operator, which the data rows use for codes without a row.
int failuresOf(const QSqlDatabase& database, const QString& code)
{
    QSqlQuery query(database);
    query.prepare(QStringLiteral("SELECT NRFALHASENHA FROM OPERADOR WHERE CDOPERADOR = ?"));
    query.addBindValue(code);
    if (!query.exec() || !query.next())
        return -1;
    return query.value(0).toInt();
}

} // namespace

// Signing in against a real SQLite file whose operators got hashes of passwords made up here.
class tst_OperatorAuthenticator : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void theRightPasswordSignsIn_data();
    void theRightPasswordSignsIn();
    void aWrongPasswordAndAnUnknownOperatorGetTheSameAnswer_data();
    void aWrongPasswordAndAnUnknownOperatorGetTheSameAnswer();
    void anUnknownOperatorCostsTheSameHashingWork();
    void wrongPasswordsInARowSlowTheNextAnswer();
    void theTurnHoldsForTriesMadeAtOnce();
    void aTurnAtTheEdgesOfTheWait_data();
    void aTurnAtTheEdgesOfTheWait();
    void aDatabaseWithoutTheTurnsColumnGetsIt();
    void theDelayGrowsUpToThirtySeconds_data();
    void theDelayGrowsUpToThirtySeconds();
    void aCodeTheHostCannotHoldIsRefused_data();
    void aCodeTheHostCannotHoldIsRefused();
    void anOperatorWithoutAHashCannotSignIn();
    void anOperatorWithoutABranchCannotSignIn();
    void aLockedDatabaseHasItsOwnMessage();
    void anUnreachableDatabaseHasItsOwnMessage();
    void scriptedSignInChoosesTheBranch_data();
    void scriptedSignInChoosesTheBranch();
    void aCheckHashingOnItsOwnThreadAnswersAsTheAuthenticator_data();
    void aCheckHashingOnItsOwnThreadAnswersAsTheAuthenticator();
    void aCheckLeftUnaskedSignsNobodyInAndCountsNothing_data();
    void aCheckLeftUnaskedSignsNobodyInAndCountsNothing();
    void aDelayLeftToTheCallerIsToldNotWaited();
    void theStoredHashIsArgon2idAndNotThePassword();
    void settingAPasswordRefuses_data();
    void settingAPasswordRefuses();

private:
    qint64 turnOf(const QString& code) const { return turnOfIn(sqlite_.database(), code); }
    // One file for the whole run. A case that adds operators or stores passwords others rely on
    // being absent has to put things back itself, since init() resets just the counts, the turns
    // and the session.
    testsupport::SqliteTestDatabase sqlite_;
    // Made up anew at each run and kept here because the database holds nothing but their hashes.
    QString anaPassword_;
    QString joaoPassword_;
};

// Runs before any of the data functions, which is why their rows can already use the two
// passwords. The two operators added here each lack one thing: SEMSENHA has a branch but no
// password, SEMFILIAL has neither until a case stores a password for it.
void tst_OperatorAuthenticator::initTestCase()
{
    QVERIFY2(sqlite_.isValid(), qPrintable(sqlite_.errorString()));
    anaPassword_ = testpasswords::generate();
    joaoPassword_ = testpasswords::generate();
    QVERIFY(testpasswords::storeHash(sqlite_.database(), QStringLiteral("ANA"), anaPassword_));
    QVERIFY(testpasswords::storeHash(sqlite_.database(), QStringLiteral("JOAO"), joaoPassword_));
    QVERIFY(testpasswords::run(sqlite_.database(),
                               QStringLiteral("INSERT INTO OPERADOR (CDOPERADOR, NMOPERADOR) "
                                              "VALUES ('SEMSENHA', 'Sem Senha')")));
    QVERIFY(
        testpasswords::run(sqlite_.database(), QStringLiteral("INSERT INTO OPERADOR_FILIAL VALUES "
                                                              "('SEMSENHA', '0001')")));
    QVERIFY(testpasswords::run(sqlite_.database(),
                               QStringLiteral("INSERT INTO OPERADOR (CDOPERADOR, NMOPERADOR) "
                                              "VALUES ('SEMFILIAL', 'Sem Filial')")));
}

// Qt Test calls this before every case and again before every data row. Without it, failures
// counted by one row would delay the next, and an operator left signed in would spoil the checks
// that nobody is.
void tst_OperatorAuthenticator::init()
{
    Gulvira::SignOut();
    QVERIFY(testpasswords::run(
        sqlite_.database(),
        QStringLiteral("UPDATE OPERADOR SET NRFALHASENHA = 0, NRLIBERASENHA = NULL")));
}

void tst_OperatorAuthenticator::theRightPasswordSignsIn_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("isAna");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("moduFili");
    QTest::addColumn<QStringList>("branches");

    const QStringList anaBranches{QStringLiteral("0001"), QStringLiteral("0002"),
                                  QStringLiteral("0003")};
    QTest::newRow("ANA, every branch") << "ANA" << true << "ANA" << false << anaBranches;
    QTest::newRow("JOAO, restricted")
        << "JOAO" << false << "JOAO" << true << QStringList{QStringLiteral("0002")};
    // Blanks around the code and its letter case do not matter; the account comes back with the
    // code as stored.
    QTest::newRow("typed in small letters with blanks")
        << "  joao " << false << "JOAO" << true << QStringList{QStringLiteral("0002")};
}

void tst_OperatorAuthenticator::theRightPasswordSignsIn()
{
    // Signing in takes two steps: authenticate() answers with the account, and applySignIn() then
    // puts the operator and the chosen branch into the session read through Gulvira.
    QFETCH(QString, typed);
    QFETCH(bool, isAna);
    QFETCH(QString, code);
    QFETCH(bool, moduFili);
    QFETCH(QStringList, branches);

    const OperatorAuthenticator authenticator(sqlite_.connectionName(), noWait);
    const auto result = authenticator.authenticate(typed, isAna ? anaPassword_ : joaoPassword_);
    QVERIFY2(result.signedIn(), qPrintable(result.message));
    QCOMPARE(result.message, QString());
    QCOMPARE(result.account.code, code);
    QCOMPARE(result.account.moduFili, moduFili);
    QStringList codes;
    for (const auto& branch : result.account.branches)
        codes.append(branch.code);
    // The order counts as well as the codes. It also makes constFirst() on the next line valid, as
    // no row expects an empty list.
    QCOMPARE(codes, branches);
    QVERIFY(!result.account.branches.constFirst().name.isEmpty());

    // The last branch is chosen, so for ANA it is 0003 and not simply the first of the list.
    OperatorAuthenticator::applySignIn(result.account, branches.constLast());
    QCOMPARE(Gulvira::Operador().toUnicode(), code);
    QCOMPARE(Gulvira::FiliProc().toUnicode(), branches.constLast());
    QCOMPARE(Gulvira::ModuFili(), moduFili);
}

// Different causes that must look alike from outside. The codes are trimmed elsewhere, but a
// password is taken to the letter, so one added blank makes it wrong. The last row's code is data
// to the query: pasted into the SQL text it would close the quotes and match every row.
void tst_OperatorAuthenticator::aWrongPasswordAndAnUnknownOperatorGetTheSameAnswer_data()
{
    QTest::addColumn<QString>("operatorCode");
    QTest::addColumn<QString>("password");

    QTest::newRow("wrong password") << "ANA" << testpasswords::generate();
    QTest::newRow("another operator's password") << "ANA" << joaoPassword_;
    // JOAO has a password, so an empty one is merely wrong. The answer for an operator without a
    // stored hash is a different one.
    QTest::newRow("empty password") << "JOAO" << QString();
    QTest::newRow("password with a blank added") << "JOAO" << joaoPassword_ + u' ';
    QTest::newRow("unknown operator") << "NINGUEM" << anaPassword_;
    QTest::newRow("empty operator") << "" << anaPassword_;
    QTest::newRow("quote in the code") << "ANA' OR '1'='1" << anaPassword_;
}

void tst_OperatorAuthenticator::aWrongPasswordAndAnUnknownOperatorGetTheSameAnswer()
{
    QFETCH(QString, operatorCode);
    QFETCH(QString, password);

    const OperatorAuthenticator authenticator(sqlite_.connectionName(), noWait);
    const auto result = authenticator.authenticate(operatorCode, password);
    QCOMPARE(result.status, OperatorAuthenticator::Status::InvalidCredentials);
    QCOMPARE(result.message, QStringLiteral("Operador ou senha inválidos."));
    // A refusal carries no part of the account, so the caller cannot tell from it whether the
    // operator exists.
    QVERIFY(result.account.code.isEmpty());
    QVERIFY(result.account.branches.isEmpty());
}

// Compares how long the two refusals take, with the waits between tries switched off so that
// hashing is what is measured.
void tst_OperatorAuthenticator::anUnknownOperatorCostsTheSameHashingWork()
{
    const OperatorAuthenticator authenticator(sqlite_.connectionName(), noWait);
    const QString wrong = testpasswords::generate();
    // The fastest of three tries of each, taken in turns, so that a loaded machine that holds
    // the process back in a few of them does not decide the outcome.
    qint64 known = std::numeric_limits<qint64>::max();
    // Both minimums start at the largest value, so the first measurement always replaces it.
    qint64 unknown = known;
    const auto time = [&](const QString& code) {
        QElapsedTimer timer;
        timer.start();
        authenticator.authenticate(code, wrong);
        return timer.nsecsElapsed();
    };
    // Alternating the two codes spreads a slow spell of the machine over both.
    for (int i = 0; i < 3; ++i) {
        known = std::min(known, time(QStringLiteral("ANA")));
        unknown = std::min(unknown, time(QStringLiteral("NINGUEM")));
    }
    // Without the hashing work an unknown operator's answer would take a query's time, a small
    // fraction of an argon2id verification.
    QVERIFY2(unknown * 3 > known,
             qPrintable(QStringLiteral("known %1 ns, unknown %2 ns").arg(known).arg(unknown)));
    // Together the two checks keep the unknown operator's time between a third and twice the known
    // one's. If ANA's best try took 60 ms, NINGUEM's would have to lie between 20 and 120 ms.
    QVERIFY2(known * 2 > unknown,
             qPrintable(QStringLiteral("known %1 ns, unknown %2 ns").arg(known).arg(unknown)));
}

void tst_OperatorAuthenticator::wrongPasswordsInARowSlowTheNextAnswer()
{
    // A clock of the test's own, which each wait moves on by what it waits.
    qint64 now = QDateTime::currentMSecsSinceEpoch();
    std::vector<std::chrono::milliseconds> waits;
    // Moving the clock matters as much as recording the delay: with time standing still, each turn
    // would stay in the future and the waits would add up.
    const auto wait = [&](std::chrono::milliseconds delay) {
        waits.push_back(delay);
        now += delay.count();
    };
    const auto clock = [&] {
        return now;
    };
    // Starting from no failures, the first try counts 1 and owes nothing, and the second counts 2
    // and sets the turn 1 s ahead. The third waits that second, counts 3 and owes 2 s; the fourth
    // waits those and counts 4. A QCOMPARE failing in here leaves the lambda alone, and the case
    // goes on with the failure recorded.
    const auto tryFour = [&](const OperatorAuthenticator& authenticator, const QString& code) {
        waits.clear();
        for (int i = 0; i < 4; ++i)
            QCOMPARE(authenticator.authenticate(code, testpasswords::generate()).status,
                     OperatorAuthenticator::Status::InvalidCredentials);
        // The first wrong password is a typing slip; from the second on the next try waits,
        // before its password is looked at.
        QCOMPARE(waits, (std::vector<std::chrono::milliseconds>{1s, 2s}));
    };
    {
        // Gone at the end of the block, so nothing it kept in memory can help the next one.
        const OperatorAuthenticator authenticator(sqlite_.connectionName(), wait, clock);
        tryFour(authenticator, QStringLiteral("ANA"));
        QCOMPARE(failuresOf(sqlite_.database(), QStringLiteral("ANA")), 4);
    }
    // The count and the turn are the database's: another process (another authenticator) goes
    // on from them.
    const OperatorAuthenticator later(sqlite_.connectionName(), wait, clock);
    waits.clear();
    // Typed in small letters, it still goes on with the count of ANA: four failures made the turn
    // 4 s away, and this fifth makes the next one 8 s.
    later.authenticate(QStringLiteral("ana"), testpasswords::generate());
    QCOMPARE(waits, (std::vector<std::chrono::milliseconds>{4s}));
    QCOMPARE(failuresOf(sqlite_.database(), QStringLiteral("ANA")), 5);

    // The right password waits for its turn too, then signs in at once and starts the count
    // again.
    waits.clear();
    QVERIFY(later.authenticate(QStringLiteral("ANA"), anaPassword_).signedIn());
    QCOMPARE(waits, (std::vector<std::chrono::milliseconds>{8s}));
    QCOMPARE(failuresOf(sqlite_.database(), QStringLiteral("ANA")), 0);
    // Success clears the turn along with the count. Left behind, it would delay the operator's
    // next sign-in for no reason.
    QCOMPARE(turnOf(QStringLiteral("ANA")), 0);
    waits.clear();
    // One slip after a success is a first failure again and owes no wait, so the right password
    // follows with nothing recorded.
    later.authenticate(QStringLiteral("ANA"), testpasswords::generate());
    QVERIFY(later.authenticate(QStringLiteral("ANA"), anaPassword_).signedIn());
    QVERIFY(waits.empty());

    // Another operator's count is their own; an unknown operator waits as a known one does.
    QCOMPARE(failuresOf(sqlite_.database(), QStringLiteral("JOAO")), 0);
    // This code was tried in earlier cases too, but by other authenticators; for this one the
    // count of an unknown operator starts at nothing.
    tryFour(later, QStringLiteral("NINGUEM"));
}

// Tries made at once take turns one wait apart, and one whose turn is more than 30 s away is not
// checked at all; a turn further than any wait could be (a clock set back) is never waited for.
void tst_OperatorAuthenticator::theTurnHoldsForTriesMadeAtOnce()
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    std::vector<std::chrono::milliseconds> waits;
    // Unlike the case before, waiting does not move the clock, so the tries stay simultaneous.
    const auto wait = [&](std::chrono::milliseconds delay) {
        waits.push_back(delay);
    };
    const auto clock = [&] {
        return now;
    }; // the tries are all made now
    const OperatorAuthenticator authenticator(sqlite_.connectionName(), wait, clock);
    // With three failures on record a try reserves the delay of a fourth, 4 s, before it is known
    // whether its password is right.
    QVERIFY(testpasswords::run(sqlite_.database(),
                               QStringLiteral("UPDATE OPERADOR SET NRFALHASENHA = 3 "
                                              "WHERE CDOPERADOR = 'ANA'")));
    // Begun one after another, before any is answered: 4 s apart (the count stays 3 meanwhile).
    std::vector<OperatorAuthenticator::Attempt> attempts;
    // Each begin() pushes the stored turn 4 s on: the first finds it free, the second waits 4 s,
    // and the eighth 28 s. The ninth would wait 32 s, which is over the limit of 30.
    for (int i = 0; i < 9; ++i)
        attempts.push_back(authenticator.begin(QStringLiteral("ANA")));
    for (int i = 0; i < 8; ++i) {
        QVERIFY(!attempts.at(i).decided());
        QCOMPARE(attempts.at(i).waitBeforeCheck(), std::chrono::milliseconds(4000 * i));
    }
    // Decided means that the answer is already there and no password will be looked at.
    QVERIFY(attempts.at(8).decided());
    QCOMPARE(attempts.at(8).decided()->status, OperatorAuthenticator::Status::TooManyTries);
    // The seconds told are the excess over the longest wait: 32 - 30 = 2. By then a new try would
    // find its turn within reach.
    QCOMPARE(attempts.at(8).decided()->message,
             QStringLiteral("Há outras tentativas de entrada deste operador à espera; esta não foi "
                            "conferida. Tente de novo em 2 s."));
    // Eight reservations of 4 s make 32 s. The refused ninth adds nothing, or repeated tries could
    // push the turn ever further away.
    QCOMPARE(turnOf(QStringLiteral("ANA")), now + 32000);
    // Beginning a try reserves time but counts no failure; that is left to finish().
    QCOMPARE(failuresOf(sqlite_.database(), QStringLiteral("ANA")), 3);

    // The right password, in the last turn: waited for, then signed in.
    QVERIFY(authenticator.waitForTurn(attempts.at(7)));
    QCOMPARE(waits.back(), 28s);
    // The verdict on the password is handed in as true, so this case does no hashing. The other
    // seven tries are left unfinished, and success clears the turn all the same.
    QVERIFY(authenticator.finish(attempts.at(7), true).signedIn());
    QCOMPARE(turnOf(QStringLiteral("ANA")), 0);

    // A turn a day away, as a clock set back a day leaves it: taken as now.
    QVERIFY(testpasswords::run(sqlite_.database(),
                               QStringLiteral("UPDATE OPERADOR SET NRFALHASENHA = 2, "
                                              "NRLIBERASENHA = %1 WHERE CDOPERADOR = 'ANA'")
                                   .arg(now + 86400000)));
    const OperatorAuthenticator::Attempt afterTheClock = authenticator.begin(QStringLiteral("ANA"));
    QVERIFY(!afterTheClock.decided());
    QCOMPARE(afterTheClock.waitBeforeCheck(), 0ms);
    // The impossible turn is replaced, not added to: from now, plus the 2 s of a third failure.
    // Otherwise the operator would stay shut out until the clock caught up.
    QCOMPARE(turnOf(QStringLiteral("ANA")), now + 2000);
}

// A try is begun at most 30 s before its turn and reserves at most another 30 s, so a genuine turn
// is never more than 60 s ahead. That is why 61 s can only come from a changed clock, while 31.5 s
// is real and refused. Its excess of 1.5 s is rounded up to 2, so that trying again then is not
// too early.
void tst_OperatorAuthenticator::aTurnAtTheEdgesOfTheWait_data()
{
    QTest::addColumn<qint64>("turnIn"); // ms from now
    QTest::addColumn<qint64>("waited"); // ms; -1: not checked
    QTest::addColumn<QString>("told");  // the seconds a try not checked is told to wait

    QTest::newRow("30 s away, the longest wait: waited for")
        << qint64(30000) << qint64(30000) << QString();
    QTest::newRow("31.5 s away: not checked, 2 s told")
        << qint64(31500) << qint64(-1) << QStringLiteral("2");
    QTest::newRow("61 s away, further than any turn can be: taken as now")
        << qint64(61000) << qint64(0) << QString();
}

void tst_OperatorAuthenticator::aTurnAtTheEdgesOfTheWait()
{
    QFETCH(qint64, turnIn);
    QFETCH(qint64, waited);
    QFETCH(QString, told);
    // Fixed once and given to the authenticator as its clock; with the real time, the few
    // milliseconds in between would blur the exact limits.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const OperatorAuthenticator authenticator(
        sqlite_.connectionName(), [](std::chrono::milliseconds) {}, [now] { return now; });
    QVERIFY(testpasswords::run(sqlite_.database(),
                               QStringLiteral("UPDATE OPERADOR SET NRFALHASENHA = 2, "
                                              "NRLIBERASENHA = %1 WHERE CDOPERADOR = 'ANA'")
                                   .arg(now + turnIn)));
    const OperatorAuthenticator::Attempt attempt = authenticator.begin(QStringLiteral("ANA"));
    // A refused try has a message to check instead of a wait, so the row ends here.
    if (waited < 0) {
        QVERIFY(attempt.decided());
        QCOMPARE(attempt.decided()->status, OperatorAuthenticator::Status::TooManyTries);
        QVERIFY2(
            attempt.decided()->message.endsWith(QStringLiteral("Tente de novo em %1 s.").arg(told)),
            qPrintable(attempt.decided()->message));
        return;
    }
    QVERIFY(!attempt.decided());
    QCOMPARE(attempt.waitBeforeCheck(), std::chrono::milliseconds(waited));
}

// A database made before the turns were kept gets their column at the first sign-in; one that
// cannot take it (read-only) is told what to run.
void tst_OperatorAuthenticator::aDatabaseWithoutTheTurnsColumnGetsIt()
{
    // A database of its own, because dropping the column from the shared one would disturb the
    // other cases.
    testsupport::SqliteTestDatabase old;
    QVERIFY2(old.isValid(), qPrintable(old.errorString()));
    QVERIFY(testpasswords::storeHash(old.database(), QStringLiteral("ANA"), anaPassword_));
    QVERIFY(testpasswords::run(old.database(),
                               QStringLiteral("ALTER TABLE OPERADOR DROP COLUMN NRLIBERASENHA")));
    {
        // Read-only: the column cannot be added.
        const QString name = QStringLiteral("somente-leitura");
        {
            // The inner block ends the life of this handle and of the authenticator before
            // removeDatabase(), which otherwise warns that the connection is still in use.
            QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            database.setDatabaseName(old.filePath());
            database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            QVERIFY(database.open());
            const OperatorAuthenticator authenticator(name, noWait);
            const OperatorAuthenticator::Result refused =
                authenticator.authenticate(QStringLiteral("ANA"), anaPassword_);
            // Even with the right password nobody is let in when the turn cannot be kept, since
            // the delays could not be enforced.
            QCOMPARE(refused.status, OperatorAuthenticator::Status::DatabaseUnavailable);
            // The message is checked at its start and its end; in between, in brackets, comes the
            // reason the column could not be created, which is not compared.
            QVERIFY2(refused.message.startsWith(QStringLiteral(
                         "Não foi possível consultar o banco de dados: falta a coluna "
                         "OPERADOR.NRLIBERASENHA, em que fica a espera entre senhas erradas, e "
                         "ela não pôde ser criada (")),
                     qPrintable(refused.message));
            QVERIFY2(refused.message.endsWith(QStringLiteral(
                         "Peça ao administrador que a crie: ALTER TABLE OPERADOR ADD "
                         "NRLIBERASENHA BIGINT")),
                     qPrintable(refused.message));
        }
        QSqlDatabase::removeDatabase(name);
    }
    const OperatorAuthenticator authenticator(old.connectionName(), noWait);
    // The same file through a connection that may write: the column is added on the way and the
    // sign-in goes through, with nothing for the user to do.
    QVERIFY(authenticator.authenticate(QStringLiteral("ANA"), anaPassword_).signedIn());
    QSqlQuery column(old.database());
    // Selecting a missing column fails in SQLite, so the query running at all shows that the
    // column is there.
    QVERIFY(column.exec(QStringLiteral("SELECT NRLIBERASENHA FROM OPERADOR")));
}

// From the second failure on the delay doubles from one second: the sixth gives 1000 × 2 × 2 × 2 ×
// 2 = 16000 ms. The seventh would give 32000 and is cut to 30000. The largest int is there because
// doubling that many times, or shifting by the count, would overflow long before the cut.
void tst_OperatorAuthenticator::theDelayGrowsUpToThirtySeconds_data()
{
    QTest::addColumn<int>("failures");
    QTest::addColumn<qint64>("delayMs");

    QTest::newRow("none yet") << 0 << qint64(0);
    QTest::newRow("the first") << 1 << qint64(0);
    QTest::newRow("the second") << 2 << qint64(1000);
    QTest::newRow("the sixth") << 6 << qint64(16000);
    QTest::newRow("the seventh, capped") << 7 << qint64(30000);
    QTest::newRow("a thousand") << 1000 << qint64(30000);
    QTest::newRow("the largest count") << std::numeric_limits<int>::max() << qint64(30000);
}

void tst_OperatorAuthenticator::theDelayGrowsUpToThirtySeconds()
{
    QFETCH(int, failures);
    QFETCH(qint64, delayMs);
    QCOMPARE(OperatorAuthenticator::failureDelay(failures).count(), delayMs);
}

void tst_OperatorAuthenticator::aCodeTheHostCannotHoldIsRefused_data()
{
    QTest::addColumn<QString>("code");

    // Each would become "?..." in the host's Windows-1252 text, the code of another operator.
    QTest::newRow("Ł") << QStringLiteral("ŁUKASZ");
    QTest::newRow("名") << QStringLiteral("名4");
    QTest::newRow("emoji") << QStringLiteral("ANA\U0001F600");
}

// The refusal has to come before the code is turned into the host's text, and it has to be the
// same for the sign-in, the scripted sign-in and the password writer.
void tst_OperatorAuthenticator::aCodeTheHostCannotHoldIsRefused()
{
    QFETCH(QString, code);
    const QString message =
        QStringLiteral("O código de operador '%1' tem caracteres que o sistema não guarda (fora "
                       "do conjunto Windows-1252): use só letras, algarismos e sinais do "
                       "português.")
            .arg(code);
    // A look-alike operator holds the password, so a code taken as "?" would sign in.
    const QString lookAlike = rtl::AnsiString::fromUnicode(code).toUnicode();
    QVERIFY(testpasswords::run(sqlite_.database(),
                               QStringLiteral("INSERT INTO OPERADOR (CDOPERADOR, NMOPERADOR) "
                                              "VALUES ('%1', 'Sósia')")
                                   .arg(lookAlike)));
    QVERIFY(testpasswords::run(
        sqlite_.database(),
        QStringLiteral("INSERT INTO OPERADOR_FILIAL VALUES ('%1', '0001')").arg(lookAlike)));
    QVERIFY(testpasswords::storeHash(sqlite_.database(), lookAlike, anaPassword_));

    const OperatorAuthenticator authenticator(sqlite_.connectionName(), noWait);
    const auto result = authenticator.authenticate(code, anaPassword_);
    QCOMPARE(result.status, OperatorAuthenticator::Status::CodeNotHeld);
    QCOMPARE(result.message, message);
    // The scripted sign-in hands the message on unchanged and leaves the session empty, as the
    // next check shows.
    QCOMPARE(ScriptedSignIn::run(authenticator, code, anaPassword_, QStringLiteral("0001")),
             message);
    QCOMPARE(Gulvira::Operador().toUnicode(), QString());
    try {
        OperatorPasswordWriter(sqlite_.connectionName())
            .setPassword(code, testpasswords::generate());
        QFAIL("the password was set");
    } catch (const rtl::Exception& e) {
        // The writer puts its own opening before the same explanation, so the user also learns
        // that no password was stored.
        QCOMPARE(e.message(), QStringLiteral("A senha não foi gravada: ") + message);
    }
    // Signing in with the look-alike's own code works, so the refusals above were due to the code
    // typed and not to a faulty row or password.
    QVERIFY(authenticator.authenticate(lookAlike, anaPassword_).signedIn());
    // Takes the extra operator out again, so that later rows and cases find the operators
    // initTestCase() set up.
    QVERIFY(testpasswords::run(
        sqlite_.database(),
        QStringLiteral("DELETE FROM OPERADOR WHERE CDOPERADOR = '%1'").arg(lookAlike)));
}

void tst_OperatorAuthenticator::anOperatorWithoutAHashCannotSignIn()
{
    const OperatorAuthenticator authenticator(sqlite_.connectionName(), noWait);
    // The answer depends on the missing hash and not on what was typed; an empty password in
    // particular must not count as matching an empty column.
    for (const QString& password : {QString(), testpasswords::generate()}) {
        const auto result = authenticator.authenticate(QStringLiteral("SEMSENHA"), password);
        QCOMPARE(result.status, OperatorAuthenticator::Status::NoPassword);
        QVERIFY2(result.message.startsWith(QStringLiteral("Operador sem senha cadastrada.")),
                 qPrintable(result.message));
        QVERIFY(result.account.code.isEmpty());
    }
}

// The missing branch is told only after the right password. With a wrong one the answer is the
// ordinary refusal, so the operator's setup is not shown to someone who does not know the
// password.
void tst_OperatorAuthenticator::anOperatorWithoutABranchCannotSignIn()
{
    const QString password = testpasswords::generate();
    QVERIFY(testpasswords::storeHash(sqlite_.database(), QStringLiteral("SEMFILIAL"), password));
    const OperatorAuthenticator authenticator(sqlite_.connectionName(), noWait);
    const auto result = authenticator.authenticate(QStringLiteral("SEMFILIAL"), password);
    QCOMPARE(result.status, OperatorAuthenticator::Status::NoBranch);
    QVERIFY2(result.message.startsWith(QStringLiteral("Operador sem filial cadastrada.")),
             qPrintable(result.message));
    const auto wrong =
        authenticator.authenticate(QStringLiteral("SEMFILIAL"), testpasswords::generate());
    QCOMPARE(wrong.status, OperatorAuthenticator::Status::InvalidCredentials);
}

void tst_OperatorAuthenticator::aLockedDatabaseHasItsOwnMessage()
{
    const QString name = QStringLiteral("locked-reader");
    {
        QSqlDatabase reader = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        reader.setDatabaseName(sqlite_.filePath());
        // A tenth of a second before giving up, so the case does not sit out the driver's longer
        // default.
        reader.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=100"));
        QVERIFY(reader.open());
        const OperatorAuthenticator authenticator(name, noWait);

        // The exclusive transaction is held by the shared connection and shuts the second
        // connection out, just as another program writing to the file would.
        QVERIFY(testpasswords::run(sqlite_.database(), QStringLiteral("BEGIN EXCLUSIVE")));
        const auto locked = authenticator.authenticate(QStringLiteral("ANA"), anaPassword_);
        // Ended before any result is checked: a failing QCOMPARE leaves the function at once, and
        // the lock would then stay for the cases after it.
        QVERIFY(testpasswords::run(sqlite_.database(), QStringLiteral("COMMIT")));
        QCOMPARE(locked.status, OperatorAuthenticator::Status::DatabaseLocked);
        QCOMPARE(locked.message,
                 QStringLiteral("Não foi possível consultar o banco de dados: o banco de dados "
                                "está bloqueado por outro programa ou usuário que grava nele. "
                                "Tente de novo em instantes."));

        // The same authenticator and connection recover as soon as the lock is gone; nothing of
        // the failure sticks.
        const auto released = authenticator.authenticate(QStringLiteral("ANA"), anaPassword_);
        QVERIFY2(released.signedIn(), qPrintable(released.message));
        reader.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Two ways of having no database: a connection that is registered but not open, and a name that
// was never registered. Both must come back as a status with a message and not as an invalid
// operator or password.
void tst_OperatorAuthenticator::anUnreachableDatabaseHasItsOwnMessage()
{
    const QString name = QStringLiteral("closed-reader");
    {
        QSqlDatabase reader = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        reader.setDatabaseName(sqlite_.filePath());
        const OperatorAuthenticator authenticator(name, noWait); // never opened
        const auto result = authenticator.authenticate(QStringLiteral("ANA"), anaPassword_);
        QCOMPARE(result.status, OperatorAuthenticator::Status::DatabaseUnavailable);
        QVERIFY2(result.message.startsWith(
                     QStringLiteral("Não foi possível consultar o banco de dados: ")),
                 qPrintable(result.message));
    }
    QSqlDatabase::removeDatabase(name);
    const OperatorAuthenticator nowhere(QStringLiteral("no-such-connection"), noWait);
    QCOMPARE(nowhere.authenticate(QStringLiteral("ANA"), anaPassword_).status,
             OperatorAuthenticator::Status::DatabaseUnavailable);
}

// An empty branch is enough when the operator has a single one, as JOAO does, and it is then
// chosen for him. ANA has three and must name one, and the message lists them. The last column is
// the branch the session holds afterwards, empty when the sign-in was refused.
void tst_OperatorAuthenticator::scriptedSignInChoosesTheBranch_data()
{
    QTest::addColumn<QString>("operatorCode");
    QTest::addColumn<QString>("branch");
    QTest::addColumn<QString>("error"); // its start; empty when signed in
    QTest::addColumn<QString>("filiProc");

    QTest::newRow("ANA in 0003") << "ANA"
                                 << "0003"
                                 << ""
                                 << "0003";
    QTest::newRow("JOAO's only branch") << "JOAO"
                                        << ""
                                        << ""
                                        << "0002";
    QTest::newRow("JOAO in his branch") << "JOAO"
                                        << "0002"
                                        << ""
                                        << "0002";
    QTest::newRow("ANA without a branch")
        << "ANA"
        << ""
        << "Informe a filial com --branch (filiais do operador: 0001, 0002, 0003)."
        << "";
    QTest::newRow("JOAO outside his branch")
        << "JOAO"
        << "0001"
        << "A filial 0001 não é uma das filiais do operador (0002)."
        << "";
}

void tst_OperatorAuthenticator::scriptedSignInChoosesTheBranch()
{
    QFETCH(QString, operatorCode);
    QFETCH(QString, branch);
    QFETCH(QString, error);
    QFETCH(QString, filiProc);

    const OperatorAuthenticator authenticator(sqlite_.connectionName(), noWait);
    const QString password = operatorCode == u"ANA" ? anaPassword_ : joaoPassword_;
    // An empty text means signed in. The session is looked at before the second run below, which
    // fails on purpose.
    QCOMPARE(ScriptedSignIn::run(authenticator, operatorCode, password, branch), error);
    QCOMPARE(Gulvira::Operador().toUnicode(), error.isEmpty() ? operatorCode : QString());
    QCOMPARE(Gulvira::FiliProc().toUnicode(), filiProc);
    // The restriction to branches is set only when JOAO really got in; a refused sign-in leaves it
    // off.
    QCOMPARE(Gulvira::ModuFili(), error.isEmpty() && operatorCode == u"JOAO");

    // The branch of the row is passed again, even where it is missing or not allowed, and the
    // answer is still about the password: the branch is judged after it.
    QCOMPARE(ScriptedSignIn::run(authenticator, operatorCode, testpasswords::generate(), branch),
             QStringLiteral("Operador ou senha inválidos."));
}

// The failures column counts two tries, one by the check and one by the authenticator asked for
// comparison, so a wrong password leaves 2. A missing hash counts none. It still takes hashing
// work, as does an unknown operator; only the code that cannot be held is answered without any.
void tst_OperatorAuthenticator::aCheckHashingOnItsOwnThreadAnswersAsTheAuthenticator_data()
{
    QTest::addColumn<QString>("operatorCode");
    QTest::addColumn<int>("password"); // 0 ANA's, 1 JOAO's, 2 a wrong one
    QTest::addColumn<OperatorAuthenticator::Status>("status");
    QTest::addColumn<int>("failures"); // the count afterwards; -1: no row
    QTest::addColumn<bool>("hashes");

    using Status = OperatorAuthenticator::Status;
    QTest::newRow("right") << "ANA" << 0 << Status::SignedIn << 0 << true;
    QTest::newRow("wrong, counted") << "ANA" << 2 << Status::InvalidCredentials << 2 << true;
    QTest::newRow("another's password") << "JOAO" << 0 << Status::InvalidCredentials << 2 << true;
    QTest::newRow("unknown operator") << "NINGUEM" << 0 << Status::InvalidCredentials << -1 << true;
    QTest::newRow("no password") << "SEMSENHA" << 2 << Status::NoPassword << 0 << true;
    QTest::newRow("code not held, no hashing")
        << QStringLiteral("ANA\u0100") << 0 << Status::CodeNotHeld << -1 << false;
}

void tst_OperatorAuthenticator::aCheckHashingOnItsOwnThreadAnswersAsTheAuthenticator()
{
    QFETCH(QString, operatorCode);
    QFETCH(int, password);
    QFETCH(OperatorAuthenticator::Status, status);
    QFETCH(int, failures);
    QFETCH(bool, hashes);

    const QString typed = password == 0   ? anaPassword_
                          : password == 1 ? joaoPassword_
                                          : testpasswords::generate();
    const OperatorAuthenticator authenticator(sqlite_.connectionName(), noWait);
    OperatorCheck check(authenticator, operatorCode, typed);
    // Connected after the check has started, yet it misses nothing: the notice is delivered to
    // this thread once its event loop runs, which happens inside wait().
    QSignalSpy hashed(&check, &OperatorCheck::hashed);
    // The caller's thread is free meanwhile and the notice comes to it.
    if (hashes)
        QVERIFY(hashed.wait(10000));
    // Where no hashing is needed the check is complete from the start, so this holds without any
    // wait and the signal never comes.
    QVERIFY(check.isHashed());
    const OperatorAuthenticator::Result result = check.result();
    QCOMPARE(result.status, status);
    QCOMPARE(result.message,
             authenticator.authenticate(operatorCode, typed).message); // the same answer
    QCOMPARE(hashed.count(), hashes ? 1 : 0);
    if (status == OperatorAuthenticator::Status::SignedIn)
        QCOMPARE(result.account.branches.size(), 3);
    // A wrong one is counted once by the check and once more by the authenticator's answer.
    QCOMPARE(failuresOf(sqlite_.database(), OperatorAuthenticator::normalizedCode(operatorCode)),
             failures);
    // Neither the check nor authenticate() touches the session, even in the row where the password
    // is right; that is left to applySignIn().
    QCOMPARE(Gulvira::Operador().toUnicode(), QString());
}

void tst_OperatorAuthenticator::aCheckLeftUnaskedSignsNobodyInAndCountsNothing_data()
{
    QTest::addColumn<bool>("rightPassword");
    QTest::newRow("right password") << true;
    QTest::newRow("wrong password") << false;
}

void tst_OperatorAuthenticator::aCheckLeftUnaskedSignsNobodyInAndCountsNothing()
{
    QFETCH(bool, rightPassword);
    // Three failures tell both outcomes apart from none: a wrong password taken into account would
    // make them 4, and a right one would set them to 0. Still finding 3 shows that the abandoned
    // check settled nothing.
    QVERIFY(testpasswords::run(sqlite_.database(),
                               QStringLiteral("UPDATE OPERADOR SET NRFALHASENHA = 3 "
                                              "WHERE CDOPERADOR = 'ANA'")));
    std::vector<std::chrono::milliseconds> waits;
    const OperatorAuthenticator authenticator(
        sqlite_.connectionName(),
        [&waits](std::chrono::milliseconds delay) { waits.push_back(delay); });
    {
        // Left while the hashing runs: its end is waited for, its answer never read.
        OperatorCheck check(authenticator, QStringLiteral("ANA"),
                            rightPassword ? anaPassword_ : testpasswords::generate());
    }
    QCOMPARE(failuresOf(sqlite_.database(), QStringLiteral("ANA")), 3);
    // init() cleared the turn, so this try was free to be checked at once and had nothing to wait
    // for.
    QVERIFY(waits.empty());
    QCOMPARE(Gulvira::Operador().toUnicode(), QString());
}

void tst_OperatorAuthenticator::aDelayLeftToTheCallerIsToldNotWaited()
{
    QVERIFY(testpasswords::run(sqlite_.database(),
                               QStringLiteral("UPDATE OPERADOR SET NRFALHASENHA = 3 "
                                              "WHERE CDOPERADOR = 'ANA'")));
    qint64 now = QDateTime::currentMSecsSinceEpoch();
    std::vector<std::chrono::milliseconds> waits;
    const OperatorAuthenticator authenticator(
        sqlite_.connectionName(),
        [&](std::chrono::milliseconds delay) {
            waits.push_back(delay);
            now += delay.count();
        },
        [&] { return now; });
    // Asks for the result straight away, without listening for hashed, so result() itself has to
    // hold the caller until the answer is there. All the checks share one authenticator and with
    // it the counts of unknown operators.
    const auto checked = [&](const QString& code, const QString& password) {
        OperatorCheck check(authenticator, code, password);
        return check.result();
    };

    // Counted at once; the wait is the next try's, told for a dialog to count down.
    OperatorAuthenticator::Result wrong = checked(QStringLiteral("ANA"), testpasswords::generate());
    QCOMPARE(wrong.status, OperatorAuthenticator::Status::InvalidCredentials);
    QCOMPARE(wrong.message, QStringLiteral("Operador ou senha inválidos."));
    // The count goes from 3 to 4, and a fourth failure costs 4 s. The delay is part of the answer
    // while nothing has been waited for yet.
    QCOMPARE(wrong.delay, 4s);
    QVERIFY(waits.empty());
    QCOMPARE(failuresOf(sqlite_.database(), QStringLiteral("ANA")), 4);

    // An unknown operator owes the same waits, counted in memory.
    QCOMPARE(checked(QStringLiteral("NINGUEM"), anaPassword_).delay, 0s);
    wrong = checked(QStringLiteral("NINGUEM"), anaPassword_);
    QCOMPARE(wrong.message, QStringLiteral("Operador ou senha inválidos."));
    QCOMPARE(wrong.delay, 1s);

    // The right password right away waits for its turn on the check's thread.
    const OperatorAuthenticator::Result right = checked(QStringLiteral("ANA"), anaPassword_);
    QVERIFY(right.signedIn());
    QCOMPARE(right.delay, 0s);
    // The 4 s left by ANA's wrong password are waited here, once; the unknown operator's delay
    // does not mix with them. After success the result owes nothing further.
    QCOMPARE(waits, (std::vector<std::chrono::milliseconds>{4s}));
}

void tst_OperatorAuthenticator::theStoredHashIsArgon2idAndNotThePassword()
{
    const QString password = testpasswords::generate();
    const OperatorPasswordWriter writer(sqlite_.connectionName());
    // Written in small letters, the code still reaches the row of SEMSENHA, so the writer treats
    // codes as the sign-in does.
    writer.setPassword(QStringLiteral("semsenha"), password);
    writer.setPassword(QStringLiteral("SEMFILIAL"), password);

    QSqlQuery query(sqlite_.database());
    QVERIFY(query.exec(QStringLiteral("SELECT DSSENHAHASH FROM OPERADOR WHERE CDOPERADOR IN "
                                      "('SEMSENHA', 'SEMFILIAL') ORDER BY CDOPERADOR")));
    QStringList hashes;
    while (query.next())
        hashes.append(query.value(0).toString());
    QCOMPARE(hashes.size(), 2);
    for (const QString& hash : hashes) {
        // The prefix states the cost of the hash: argon2id version 19, 65536 KiB (64 MiB) of
        // memory, two passes, one lane. Lowering any of these makes guessing cheaper and shows up
        // here.
        QVERIFY2(hash.startsWith(QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$")),
                 qPrintable(hash));
        QVERIFY(!hash.contains(password));
        // Verification needs nothing but the stored text, since the salt and the costs are part of
        // it. One more letter must be enough to make it fail.
        QVERIFY(PasswordHash::verify(hash.toLatin1(), password));
        QVERIFY(!PasswordHash::verify(hash.toLatin1(), password + u'x'));
    }
    // The two operators share a password. Equal hashes would reveal that to anyone reading the
    // table.
    QVERIFY2(hashes.at(0) != hashes.at(1), "the same password, salted apart");

    const OperatorAuthenticator authenticator(sqlite_.connectionName(), noWait);
    const auto result = authenticator.authenticate(QStringLiteral("SEMSENHA"), password);
    QVERIFY2(result.signedIn(), qPrintable(result.message));
    // Takes both passwords away again, because SEMSENHA stands for the operator without one in
    // other cases.
    QVERIFY(testpasswords::run(sqlite_.database(),
                               QStringLiteral("UPDATE OPERADOR SET DSSENHAHASH = NULL "
                                              "WHERE CDOPERADOR IN ('SEMSENHA', 'SEMFILIAL')")));
}

// Each row breaks one rule and expects that rule's message. Where two are broken, the rows fix
// which is told first.
void tst_OperatorAuthenticator::settingAPasswordRefuses_data()
{
    QTest::addColumn<QString>("operatorCode");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");

    QTest::newRow("unknown operator")
        << "NINGUEM" << testpasswords::generate()
        << "A senha não foi gravada: o operador 'NINGUEM' não está cadastrado.";
    QTest::newRow("seven characters")
        << "ANA" << testpasswords::generate().left(7)
        << "A senha não foi gravada: ela deve ter pelo menos 8 caracteres.";
    QTest::newRow("empty") << "ANA" << QString()
                           << "A senha não foi gravada: ela deve ter pelo menos 8 caracteres.";
    // Length is counted in characters, not in QChar units: these four take two units each, so
    // size() would give 8 and let them pass.
    QTest::newRow("four emoji (eight UTF-16 units)")
        << "ANA" << QStringLiteral("\U0001F600\U0001F601\U0001F602\U0001F603")
        << "A senha não foi gravada: ela deve ter pelo menos 8 caracteres.";
    // Long enough for the length rule, so what is refused here is the content.
    QTest::newRow("eight blanks")
        << "ANA" << QStringLiteral("        ")
        << "A senha não foi gravada: ela não pode ser feita só de espaços.";
    // Nine characters, among them a tab and a line end. These are control characters too, yet the
    // answer is the one about blanks, so that rule is checked first.
    QTest::newRow("blanks and a tab, line ends")
        << "ANA" << QStringLiteral(" \t \r\n    ")
        << "A senha não foi gravada: ela não pode ser feita só de espaços.";
    // The eight characters before the line end would do on their own, which leaves the line end as
    // the sole reason to refuse.
    QTest::newRow("a line end inside")
        << "ANA" << testpasswords::generate().left(8) + u'\n'
        << "A senha não foi gravada: ela não pode ter caracteres de controle (como a quebra de "
           "linha ou a tabulação).";
    // A NUL in the middle would end the text early for code working on C strings, and the "x"
    // after it would silently not count.
    QTest::newRow("a NUL inside")
        << "ANA" << testpasswords::generate().left(8) + QChar(0) + u'x'
        << "A senha não foi gravada: ela não pode ter caracteres de controle (como a quebra de "
           "linha ou a tabulação).";
}

// Every refusal arrives as an rtl::Exception, and the whole message is compared, since it is what
// the user gets to read.
void tst_OperatorAuthenticator::settingAPasswordRefuses()
{
    QFETCH(QString, operatorCode);
    QFETCH(QString, password);
    QFETCH(QString, message);

    const OperatorPasswordWriter writer(sqlite_.connectionName());
    try {
        writer.setPassword(operatorCode, password);
        QFAIL("the password was accepted");
    } catch (const rtl::Exception& e) {
        QCOMPARE(e.message(), message);
    }
    // A refused password must leave the stored one alone, so ANA still signs in with hers after
    // every row.
    const OperatorAuthenticator authenticator(sqlite_.connectionName(), noWait);
    QVERIFY(authenticator.authenticate(QStringLiteral("ANA"), anaPassword_).signedIn());
}

// No widgets are used, so a QCoreApplication is enough; its event loop is what delivers the
// check's signal between threads.
QTEST_GUILESS_MAIN(tst_OperatorAuthenticator)
#include "tst_operatorauthenticator.moc"
