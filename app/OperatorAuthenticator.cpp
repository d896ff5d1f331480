#include "OperatorAuthenticator.h"

#include "PasswordHash.h"

#include "db/AnswerDeadline.h"
#include "db/DatabaseLock.h"
#include "gul/Gulvira.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

#include <algorithm>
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
    case Status::DatabaseLocked:
        return QStringLiteral("Não foi possível consultar o banco de dados: %1")
            .arg(db::DatabaseLockedReason());
    case Status::DatabaseUnavailable:
        return QStringLiteral("Não foi possível consultar o banco de dados: %1").arg(detail);
    }
    return {};
}

bool isLock(const QSqlError& error)
{
    return kLockCodes.contains(error.nativeErrorCode()) ||
           error.databaseText().contains(QStringLiteral("locked"), Qt::CaseInsensitive);
}

} // namespace

OperatorAuthenticator::OperatorAuthenticator(QString connectionName, Wait wait)
    : connectionName_(std::move(connectionName)), wait_(std::move(wait))
{
    if (!wait_)
        wait_ = [](std::chrono::milliseconds delay) {
            std::this_thread::sleep_for(delay);
        };
    PasswordHash::prepare();
}

QString OperatorAuthenticator::codeProblem(const QString& operatorCode)
{
    const QString code = normalizedCode(operatorCode);
    if (rtl::AnsiString::canHold(code))
        return {};
    return messageOf(Status::CodeNotHeld, code);
}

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

int OperatorAuthenticator::proposedBranchIndex(const Operator& account,
                                               const QString& proposedBranch)
{
    const QString wanted = proposedBranch.trimmed();
    for (int i = 0; i < account.branches.size(); ++i)
        if (account.branches.at(i).code == wanted)
            return i;
    return 0;
}

QString OperatorAuthenticator::normalizedCode(const QString& operatorCode)
{
    return operatorCode.trimmed().toUpper();
}

OperatorAuthenticator::Attempt OperatorAuthenticator::begin(const QString& operatorCode) const
{
    Attempt attempt;
    attempt.code_ = normalizedCode(operatorCode);
    if (!rtl::AnsiString::canHold(attempt.code_)) {
        attempt.decided_ = failure(Status::CodeNotHeld, attempt.code_);
        return attempt;
    }
    Record& record = attempt.record_;
    if (Result read = withinAnswerTime(
            [&] { return whileLocked([&] { return readOperator(attempt.code_, record); }); });
        read.status != Status::SignedIn) {
        attempt.decided_ = std::move(read);
        return attempt;
    }
    const bool hasHash = record.found && !record.hash.trimmed().isEmpty();
    attempt.hashToVerify_ = hasHash ? record.hash : PasswordHash::unmatchable();
    return attempt;
}

OperatorAuthenticator::Result OperatorAuthenticator::finish(Attempt& attempt, bool matched,
                                                            Delay delay) const
{
    Record& record = attempt.record_;
    if (!record.found)
        return wrongPassword(record, attempt.code_, delay);
    if (record.hash.trimmed().isEmpty())
        return failure(Status::NoPassword, record.account.code);
    if (!matched)
        return wrongPassword(record, record.account.code, delay);
    return withinAnswerTime([&] {
        if (record.failures > 0)
            resetFailures(record.account.code);
        return whileLocked([&] {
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
    return finish(attempt, PasswordHash::verify(attempt.hashToVerify(), password));
}

// A read that meets a lock is tried again for a while, as the screens' queries are.
OperatorAuthenticator::Result
OperatorAuthenticator::whileLocked(const std::function<Result()>& read)
{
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
    if (!deadline.expired())
        return result;
    return failure(Status::DatabaseUnavailable, deadline.reason());
}

OperatorAuthenticator::Result
OperatorAuthenticator::wrongPassword(const Record& record, const QString& code, Delay delay) const
{
    int failures = 0;
    if (record.found) {
        // Counted in the database, so the next try waits whichever process makes it. A database
        // that cannot take the count (read-only, locked) still gets the same answer; a server
        // that does not answer is told.
        if (Result counted = withinAnswerTime([&] {
                QSqlQuery query(QSqlDatabase::database(connectionName_, false));
                query.prepare(QStringLiteral(
                    "UPDATE OPERADOR SET NRFALHASENHA = NRFALHASENHA + 1 WHERE CDOPERADOR = ?"));
                query.addBindValue(code);
                query.exec();
                return Result{Status::SignedIn, {}, {}};
            });
            !counted.signedIn())
            return counted;
        failures = record.failures + 1;
    } else {
        failures = ++unknownFailures_[code];
    }
    Result result = failure(Status::InvalidCredentials);
    const std::chrono::milliseconds owed = failureDelay(failures);
    if (delay == Delay::LeftToCaller)
        result.delay = owed;
    else if (owed.count() > 0)
        wait_(owed);
    return result;
}

void OperatorAuthenticator::resetFailures(const QString& code) const
{
    QSqlQuery query(QSqlDatabase::database(connectionName_, false));
    query.prepare(QStringLiteral("UPDATE OPERADOR SET NRFALHASENHA = 0 WHERE CDOPERADOR = ?"));
    query.addBindValue(code);
    query.exec();
}

OperatorAuthenticator::Result OperatorAuthenticator::readOperator(const QString& code,
                                                                  Record& record) const
{
    QSqlQuery query(QSqlDatabase::database(connectionName_, false));
    query.setForwardOnly(true);
    if (!query.prepare(QStringLiteral("SELECT CDOPERADOR, NMOPERADOR, FLMODUFILI, DSSENHAHASH, "
                                      "NRFALHASENHA FROM OPERADOR WHERE CDOPERADOR = ?")))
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
    if (account.branches.isEmpty())
        return failure(Status::NoBranch);
    return Result{Status::SignedIn, {}, account};
}

OperatorAuthenticator::Result OperatorAuthenticator::failure(Status status, const QString& detail)
{
    return Result{status, messageOf(status, detail), {}};
}

OperatorAuthenticator::Result OperatorAuthenticator::databaseFailure(const QSqlError& error)
{
    if (isLock(error))
        return failure(Status::DatabaseLocked);
    const QString text = error.text().trimmed();
    return failure(Status::DatabaseUnavailable,
                   text.isEmpty() ? QStringLiteral("a conexão não está aberta.") : text);
}
