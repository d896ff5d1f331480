/*
 * Signs an operator in against the OPERADOR table and makes repeated wrong passwords wait longer
 * and longer. A try goes through begin, which reads the operator and books a turn, then
 * waitForTurn, the check of the password against the hash begin chose, and finish, which counts
 * the failure or clears the count and reads the branches; authenticate runs them all in that
 * order. The turn is booked before the password is judged, as if it were wrong, so simultaneous
 * tries queue up. Known operators' counts and turns live in the database, unknown codes' in this
 * object.
 */
#include "OperatorAuthenticator.h"

#include "PasswordHash.h"

#include "db/AnswerDeadline.h"
#include "db/DatabaseLock.h"
#include "gul/Gulvira.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

#include <algorithm>
#include <optional>
#include <thread>
#include <utility>

namespace {

// The host's program by its path, for a hint to run it: it is seldom on the PATH.
QString hostProgram()
{
    return QDir::toNativeSeparators(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("ksv-host")));
}

// SQLite's SQLITE_BUSY and SQLITE_LOCKED; Firebird's lock conflict and deadlock.
const QStringList kLockCodes{QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("335544345"),
                             QStringLiteral("335544336")};

constexpr std::chrono::milliseconds kFirstDelay{1000};
constexpr std::chrono::milliseconds kLongestDelay{30000};
// Tries racing for the same turn each take it again, up to this many times.
constexpr int kTurnRounds = 20;
// A turn further away than two of the longest waits was set by a clock since set back: it is
// taken as now, never waited for.
constexpr qint64 kFarthestTurnMs = 2 * kLongestDelay.count();
// The longest sleep between two looks at the stop function in waitForTurn, so about how late a
// stop can be noticed.
constexpr std::chrono::milliseconds kTurnPollMs{20};

// What detail must hold depends on the status: the operator's code for CodeNotHeld and NoPassword,
// whole seconds for TooManyTries, the reason for DatabaseUnavailable. The other statuses ignore
// it.
QString messageOf(OperatorAuthenticator::Status status, const QString& detail)
{
    using Status = OperatorAuthenticator::Status;
    switch (status) {
    case Status::SignedIn:
        return {};
    case Status::InvalidCredentials:
        return QStringLiteral("Operador ou senha inválidos.");
    case Status::CodeNotHeld:
        return QStringLiteral("O código de operador '%1' tem caracteres que o sistema não guarda "
                              "(fora do conjunto Windows-1252): use só letras, algarismos e "
                              "sinais do português.")
            .arg(detail);
    case Status::NoPassword:
        return QStringLiteral("Operador sem senha cadastrada. Peça ao administrador que a defina "
                              "(%1 --set-password %2).")
            .arg(hostProgram(), detail);
    case Status::NoBranch:
        return QStringLiteral("Operador sem filial cadastrada. Peça ao administrador que o "
                              "associe a uma filial.");
    case Status::TooManyTries:
        return QStringLiteral("Há outras tentativas de entrada deste operador à espera; esta não "
                              "foi conferida. Tente de novo em %1 s.")
            .arg(detail);
    case Status::DatabaseLocked:
        return QStringLiteral("Não foi possível consultar o banco de dados: %1")
            .arg(db::DatabaseLockedReason());
    case Status::DatabaseUnavailable:
        return QStringLiteral("Não foi possível consultar o banco de dados: %1").arg(detail);
    }
    return {};
}

// Decides between DatabaseLocked, which whileLocked tries again, and DatabaseUnavailable, which
// ends the sign-in. The text is looked at as well as the native code, so a lock reported under
// another code still counts when its message says so.
bool isLock(const QSqlError& error)
{
    return kLockCodes.contains(error.nativeErrorCode()) ||
           error.databaseText().contains(QStringLiteral("locked"), Qt::CaseInsensitive);
}

// The turn of a try at `now`: the first free one, unless it is further than the longest wait.
// Gives the wait before the check, or nothing when the try is not to be checked.
std::optional<qint64> turnAt(qint64 notBefore, qint64 now)
{
    if (notBefore - now > kFarthestTurnMs)
        notBefore = now;
    // With now at 100000, a notBefore of 104000 gives the turn 104000, a wait of 4 s; 131000 is 31
    // s away and gives nothing; 161000 is 61 s away, beyond the 60 s limit, and has been replaced
    // by now.
    const qint64 turn = std::max(notBefore, now);
    if (turn - now > kLongestDelay.count())
        return std::nullopt;
    // This is the turn's absolute time in milliseconds, on the same scale as now; the callers
    // subtract now to get the wait.
    return turn;
}

// The whole seconds until a turn that far away comes within the longest wait.
QString secondsUntil(qint64 turn, qint64 now)
{
    // Adding 999 rounds up: a turn 34500 ms away is 4500 ms past the longest wait, and (4500 +
    // 999) / 1000 gives 5. The lower bound of 1 keeps the message from asking for a retry in 0 s.
    return QString::number(std::max<qint64>(1, (turn - now - kLongestDelay.count() + 999) / 1000));
}

} // namespace

OperatorAuthenticator::OperatorAuthenticator(QString connectionName, Wait wait, Clock clock)
    : connectionName_(std::move(connectionName)), wait_(std::move(wait)), clock_(std::move(clock))
{
    // Turns are stored in the database and compared by other processes, so the default clock
    // counts from the epoch rather than from the start of this process. An empty wait_ is left as
    // it is: waitForTurn then sleeps by itself.
    if (!clock_)
        clock_ = [] {
            return QDateTime::currentMSecsSinceEpoch();
        };
    PasswordHash::prepare();
}

// Gives the same message as begin would for such a code, but without asking the database. Empty
// means the code can be held, not that the operator exists.
QString OperatorAuthenticator::codeProblem(const QString& operatorCode)
{
    const QString code = normalizedCode(operatorCode);
    if (rtl::AnsiString::canHold(code))
        return {};
    return messageOf(Status::CodeNotHeld, code);
}

// The wait that follows the given number of failures in a row. The first costs nothing, so a
// single typing slip is free; then 2 gives 1 s, 3 gives 2 s, 4 gives 4 s, 5 gives 8 s, 6 gives 16
// s, and from 7 on the 32 s computed are cut to 30 s.
std::chrono::milliseconds OperatorAuthenticator::failureDelay(int failures)
{
    if (failures <= 1)
        return std::chrono::milliseconds(0);
    // Past 6 doublings the delay is at its cap; the shift stays small.
    const int doublings = std::min(failures - 2, 6);
    return std::min(kFirstDelay * (1 << doublings), kLongestDelay);
}

void OperatorAuthenticator::applySignIn(const Operator& account, const QString& branchCode)
{
    Gulvira::SetSignedIn({rtl::AnsiString::fromUnicode(account.code),
                          rtl::AnsiString::fromUnicode(branchCode), account.moduFili});
}

// Falls back to the first branch when the proposed one is not the operator's. It gives 0 for an
// empty list too, so the index is valid only for an account with branches, which readBranches
// ensures by failing with NoBranch otherwise.
int OperatorAuthenticator::proposedBranchIndex(const Operator& account,
                                               const QString& proposedBranch)
{
    const QString wanted = proposedBranch.trimmed();
    for (int i = 0; i < account.branches.size(); ++i)
        if (account.branches.at(i).code == wanted)
            return i;
    return 0;
}

// The result is both the key of the database lookup and that of unknownTries_, so " ana " and
// "ANA" share one count of failures instead of each starting afresh.
QString OperatorAuthenticator::normalizedCode(const QString& operatorCode)
{
    return operatorCode.trimmed().toUpper();
}

// Once it returns, the attempt is either decided, and must go no further, or carries the hash to
// verify, the wait before the check and the next turn that finish relies on.
OperatorAuthenticator::Attempt OperatorAuthenticator::begin(const QString& operatorCode) const
{
    Attempt attempt;
    attempt.code_ = normalizedCode(operatorCode);
    if (!rtl::AnsiString::canHold(attempt.code_)) {
        attempt.decided_ = failure(Status::CodeNotHeld, attempt.code_);
        return attempt;
    }
    // A server that does not answer the reads and writes of the turn is told.
    const Result taken = withinAnswerTime([&] {
        if (const QString problem = turnColumnProblem(); !problem.isEmpty())
            return failure(Status::DatabaseUnavailable, problem);
        takeTurn(attempt);
        // SignedIn here only means that nothing has been decided yet; the password is still to be
        // checked.
        return attempt.decided_.value_or(Result{Status::SignedIn, {}, {}});
    });
    // The result has to be copied back because withinAnswerTime may replace it: takeTurn can leave
    // the attempt undecided while the deadline has expired.
    if (!taken.signedIn())
        attempt.decided_ = taken;
    if (attempt.decided_)
        return attempt;
    const Record& record = attempt.record_;
    const bool hasHash = record.found && !record.hash.trimmed().isEmpty();
    // An unknown operator and one without a password get a hash as well, so that their tries cost
    // the same hashing work as others. For both, finish answers without looking at whether it
    // matched.
    attempt.hashToVerify_ = hasHash ? record.hash : PasswordHash::unmatchable();
    return attempt;
}

// Reads the operator and tries to book the next turn with a conditional update, starting over from
// a fresh read when another try got in between. It ends with a decision, with a booked turn, or
// with neither for an operator without a password.
void OperatorAuthenticator::takeTurn(Attempt& attempt) const
{
    Record& record = attempt.record_;
    for (int round = 0; round < kTurnRounds; ++round) {
        // Cleared in every round, since readOperator fills the record only when it finds a row and
        // would otherwise leave the values of the round before.
        record = Record{};
        if (Result read = whileLocked([&] { return readOperator(attempt.code_, record); });
            read.status != Status::SignedIn) {
            attempt.decided_ = std::move(read);
            return;
        }
        if (!record.found) {
            takeUnknownTurn(attempt);
            return;
        }
        if (record.hash.trimmed().isEmpty())
            return; // told after the same hashing work; no turn to keep
        const qint64 now = clock_();
        const std::optional<qint64> turn = turnAt(record.notBefore, now);
        if (!turn) {
            attempt.decided_ =
                failure(Status::TooManyTries, secondsUntil(std::max(record.notBefore, now), now));
            return;
        }
        // The failure this try may become is counted in advance. With 2 failures stored, tries
        // arriving together at T get the turns T, T + 2 s, T + 4 s and so on up to T + 30 s; the
        // next would be T + 32 s and is refused, with 2 s as the time to come back.
        const qint64 next = *turn + failureDelay(record.failures + 1).count();
        // A turn free now with no wait after it keeps nothing to write.
        const Taken taken =
            (next == now && record.notBefore <= now) ? Taken::Yes : writeTurn(record, next);
        // A turn that could not be written for a reason other than a lock, as in a read-only
        // database, does not bar the operator: the try goes on with its own wait.
        if (taken == Taken::Yes || taken == Taken::NotWritten) {
            attempt.waitBeforeCheck_ = std::chrono::milliseconds(*turn - now);
            attempt.nextTurn_ = next;
            return;
        }
        if (taken == Taken::Locked)
            QThread::msleep(db::kLockedReadPauseMs);
    }
    // Every round lost to other tries or to locks: the password stays unchecked, and the person is
    // asked to come back in a second.
    attempt.decided_ = failure(Status::TooManyTries, QStringLiteral("1"));
}

// The same queue as for a known operator, so that the waits do not tell which codes exist. There
// is no row to keep it in, so it lasts as long as this object and is not shared with other
// processes.
void OperatorAuthenticator::takeUnknownTurn(Attempt& attempt) const
{
    UnknownTries& tries = unknownTries_[attempt.code_];
    const qint64 now = clock_();
    const std::optional<qint64> turn = turnAt(tries.notBefore, now);
    if (!turn) {
        attempt.decided_ =
            failure(Status::TooManyTries, secondsUntil(std::max(tries.notBefore, now), now));
        return;
    }
    // Moves the turn on at once, while the failure itself is counted only in wrongPassword.
    tries.notBefore = *turn + failureDelay(tries.failures + 1).count();
    attempt.waitBeforeCheck_ = std::chrono::milliseconds(*turn - now);
    attempt.nextTurn_ = tries.notBefore;
}

// The operator's next turn, written only where no other try changed it since it was read.
OperatorAuthenticator::Taken OperatorAuthenticator::writeTurn(const Record& record,
                                                              qint64 nextTurn) const
{
    QSqlQuery query(QSqlDatabase::database(connectionName_, false));
    // Both values read must still be there, or no row matches and the caller reads again. COALESCE
    // is needed because readOperator turns a NULL turn into 0, and NULL = 0 would never match.
    query.prepare(QStringLiteral("UPDATE OPERADOR SET NRLIBERASENHA = ? WHERE CDOPERADOR = ? AND "
                                 "COALESCE(NRLIBERASENHA, 0) = ? AND NRFALHASENHA = ?"));
    query.addBindValue(nextTurn);
    query.addBindValue(record.account.code);
    query.addBindValue(record.notBefore);
    query.addBindValue(record.failures);
    if (!query.exec())
        return isLock(query.lastError()) ? Taken::Locked : Taken::NotWritten;
    // Only a known count of 0 means that another try came first; a driver that cannot tell the
    // count gives -1, which passes as written.
    return query.numRowsAffected() == 0 ? Taken::Changed : Taken::Yes;
}

// Makes sure the column for the turns exists, adding it where it is missing. Only success is
// remembered, so after a failure the next sign-in tries again, for instance once the administrator
// has created the column.
QString OperatorAuthenticator::turnColumnProblem() const
{
    if (turnColumnChecked_)
        return {};
    const QSqlDatabase database = QSqlDatabase::database(connectionName_, false);
    QSqlQuery probe(database);
    // The condition is never true, so no row is fetched: the statement succeeds or fails on the
    // column's existence alone.
    if (probe.exec(QStringLiteral("SELECT NRLIBERASENHA FROM OPERADOR WHERE 1 = 0"))) {
        turnColumnChecked_ = true;
        return {};
    }
    // Without the table itself, the operator's read tells what is wrong.
    if (!QSqlQuery(database).exec(QStringLiteral("SELECT NRFALHASENHA FROM OPERADOR WHERE 1 = 0")))
        return {};
    const QString add = QStringLiteral("ALTER TABLE OPERADOR ADD NRLIBERASENHA BIGINT");
    QSqlQuery alter(database);
    if (alter.exec(add)) {
        turnColumnChecked_ = true;
        return {};
    }
    return QStringLiteral("falta a coluna OPERADOR.NRLIBERASENHA, em que fica a espera entre "
                          "senhas erradas, e ela não pôde ser criada (%1). Peça ao administrador "
                          "que a crie: %2")
        .arg(alter.lastError().text().trimmed(), add);
}

// Returns true when the check may go ahead and false when it was stopped. The stop function is
// asked even without a wait, and once more after the wait has run out.
bool OperatorAuthenticator::waitForTurn(const Attempt& attempt,
                                        const std::function<bool()>& stopped) const
{
    const std::chrono::milliseconds wait = attempt.waitBeforeCheck_;
    if (wait.count() <= 0)
        return !(stopped && stopped());
    if (wait_) {
        wait_(wait);
        return !(stopped && stopped());
    }
    const QDeadlineTimer deadline(wait, Qt::PreciseTimer);
    while (!deadline.hasExpired()) {
        if (stopped && stopped())
            return false;
        // The last sleep is cut to what remains, so with 7 ms left it asks for 7 ms rather than
        // 20.
        std::this_thread::sleep_for(
            std::min(kTurnPollMs, std::chrono::milliseconds(deadline.remainingTime())));
    }
    return !(stopped && stopped());
}

// The order of the tests matters: matched means something only for an operator who was found and
// has a password. An unknown code is told the same as a wrong password.
OperatorAuthenticator::Result OperatorAuthenticator::finish(Attempt& attempt, bool matched) const
{
    Record& record = attempt.record_;
    if (!record.found)
        return wrongPassword(attempt);
    if (record.hash.trimmed().isEmpty())
        return failure(Status::NoPassword, record.account.code);
    if (!matched)
        return wrongPassword(attempt);
    return withinAnswerTime([&] {
        // A booked turn has to go even where no failure is stored, or the operator's next sign-in
        // would wait for it.
        if (record.failures > 0 || attempt.nextTurn_ > 0 || record.notBefore > 0)
            resetFailures(record.account.code);
        return whileLocked([&] {
            // readBranches appends, so a read cut short by a lock and tried again would list its
            // first branches twice.
            record.account.branches.clear();
            return readBranches(record.account);
        });
    });
}

OperatorAuthenticator::Result OperatorAuthenticator::authenticate(const QString& operatorCode,
                                                                  const QString& password) const
{
    Attempt attempt = begin(operatorCode);
    if (attempt.decided())
        return *attempt.decided();
    waitForTurn(attempt);
    return finish(attempt, PasswordHash::verify(attempt.hashToVerify(), password));
}

// A read that meets a lock is tried again for a while, as the screens' queries are.
OperatorAuthenticator::Result
OperatorAuthenticator::whileLocked(const std::function<Result()>& read)
{
    // The read runs at least once. It is given up when less than a whole pause is left, and the
    // caller then gets the last DatabaseLocked result. Since it may run several times, it must be
    // able to start over.
    QDeadlineTimer deadline(db::kLockedReadRetryMs);
    for (;;) {
        Result result = read();
        if (result.status != Status::DatabaseLocked ||
            deadline.remainingTime() < db::kLockedReadPauseMs)
            return result;
        QThread::msleep(db::kLockedReadPauseMs);
    }
}

// What the database is asked at a sign-in should come at once: a server that has not answered
// within the connection's connect timeout has the statement cancelled, the connection cut, and
// the sign-in is told so.
OperatorAuthenticator::Result
OperatorAuthenticator::withinAnswerTime(const std::function<Result()>& work) const
{
    db::AnswerDeadline deadline(QSqlDatabase::database(connectionName_, false));
    Result result = work();
    deadline.dismiss();
    // An expired deadline outweighs whatever the work returned, since its statement may have been
    // cancelled and its own error would not tell why.
    if (!deadline.expired())
        return result;
    return failure(Status::DatabaseUnavailable, deadline.reason());
}

// Counts the failure where the operator's or the unknown code's count is kept, and gives the same
// answer for both, with the time left until the next turn as its delay.
OperatorAuthenticator::Result OperatorAuthenticator::wrongPassword(Attempt& attempt) const
{
    const Record& record = attempt.record_;
    if (record.found) {
        // Counted in the database, so the next try waits whichever process makes it. A database
        // that cannot take the count (read-only, locked) still gets the same answer; a server
        // that does not answer is told.
        if (Result counted = withinAnswerTime([&] {
                QSqlQuery query(QSqlDatabase::database(connectionName_, false));
                // The addition is done by the database rather than from the count read earlier, so
                // two tries failing together both count.
                query.prepare(QStringLiteral(
                    "UPDATE OPERADOR SET NRFALHASENHA = NRFALHASENHA + 1 WHERE CDOPERADOR = ?"));
                query.addBindValue(record.account.code);
                query.exec();
                return Result{Status::SignedIn, {}, {}};
            });
            !counted.signedIn())
            return counted;
    } else {
        ++unknownTries_[attempt.code_].failures;
    }
    Result result = failure(Status::InvalidCredentials);
    // What the check itself took is taken off: if the next turn was 1000 ms after this one and 300
    // ms have passed since, 700 ms remain. A turn already reached gives 0.
    result.delay = std::chrono::milliseconds(std::max<qint64>(0, attempt.nextTurn_ - clock_()));
    return result;
}

void OperatorAuthenticator::resetFailures(const QString& code) const
{
    QSqlQuery query(QSqlDatabase::database(connectionName_, false));
    query.prepare(QStringLiteral("UPDATE OPERADOR SET NRFALHASENHA = 0, NRLIBERASENHA = NULL "
                                 "WHERE CDOPERADOR = ?"));
    query.addBindValue(code);
    query.exec();
}

// A code without a row is no error: the status is SignedIn and record.found stays false, which
// takeTurn and finish handle.
OperatorAuthenticator::Result OperatorAuthenticator::readOperator(const QString& code,
                                                                  Record& record) const
{
    QSqlQuery query(QSqlDatabase::database(connectionName_, false));
    query.setForwardOnly(true);
    if (!query.prepare(QStringLiteral("SELECT CDOPERADOR, NMOPERADOR, FLMODUFILI, DSSENHAHASH, "
                                      "NRFALHASENHA, NRLIBERASENHA FROM OPERADOR "
                                      "WHERE CDOPERADOR = ?")))
        return databaseFailure(query.lastError());
    query.addBindValue(code);
    if (!query.exec())
        return databaseFailure(query.lastError());
    if (query.next()) {
        record.found = true;
        record.account.code = query.value(0).toString().trimmed();
        record.account.name = query.value(1).toString().trimmed();
        record.account.moduFili = query.value(2).toString().trimmed() == u"S";
        record.hash = query.value(3).toString().toLatin1();
        record.failures = query.value(4).toInt();
        record.notBefore = query.value(5).toLongLong();
    } else if (query.lastError().isValid()) {
        return databaseFailure(query.lastError());
    }
    return Result{Status::SignedIn, {}, {}};
}

OperatorAuthenticator::Result OperatorAuthenticator::readBranches(Operator& account) const
{
    QSqlQuery query(QSqlDatabase::database(connectionName_, false));
    query.setForwardOnly(true);
    if (!query.prepare(QStringLiteral("SELECT F.CDFILIAL, F.NMFILIAL FROM OPERADOR_FILIAL O "
                                      "JOIN FILIAL F ON F.CDFILIAL = O.CDFILIAL "
                                      "WHERE O.CDOPERADOR = ? ORDER BY F.CDFILIAL")))
        return databaseFailure(query.lastError());
    query.addBindValue(account.code);
    if (!query.exec())
        return databaseFailure(query.lastError());
    while (query.next()) {
        const QString code = query.value(0).toString().trimmed();
        // A branch whose code the host's text cannot hold would become another code once signed
        // in: it is not offered (the host tells of such codes once signed in).
        if (rtl::AnsiString::canHold(code))
            account.branches.append(Branch{code, query.value(1).toString().trimmed()});
    }
    if (query.lastError().isValid())
        return databaseFailure(query.lastError());
    // Also reached when the operator has branches but none with a code that can be held, as those
    // were left out above.
    if (account.branches.isEmpty())
        return failure(Status::NoBranch);
    return Result{Status::SignedIn, {}, account};
}

OperatorAuthenticator::Result OperatorAuthenticator::failure(Status status, const QString& detail)
{
    return Result{status, messageOf(status, detail), {}};
}

// An error without a text is told as a connection that is not open, so the message never ends at
// its colon.
OperatorAuthenticator::Result OperatorAuthenticator::databaseFailure(const QSqlError& error)
{
    if (isLock(error))
        return failure(Status::DatabaseLocked);
    const QString text = error.text().trimmed();
    return failure(Status::DatabaseUnavailable,
                   text.isEmpty() ? QStringLiteral("a conexão não está aberta.") : text);
}
