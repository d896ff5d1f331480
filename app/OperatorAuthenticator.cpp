#include "OperatorAuthenticator.h"

#include "PasswordHash.h"

#include "db/DatabaseLock.h"
#include "gul/Gulvira.h"

#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

#include <utility>

struct OperatorAuthenticator::Record {
    bool found = false;
    Operator account;
    QByteArray hash;
};

namespace {

// SQLite's SQLITE_BUSY and SQLITE_LOCKED; Firebird's lock conflict and deadlock.
const QStringList kLockCodes{QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("335544345"),
                             QStringLiteral("335544336")};

QString messageOf(OperatorAuthenticator::Status status, const QString& detail)
{
    using Status = OperatorAuthenticator::Status;
    switch (status) {
    case Status::SignedIn:
        return {};
    case Status::InvalidCredentials:
        return QStringLiteral("Operador ou senha inválidos.");
    case Status::NoPassword:
        return QStringLiteral("Operador sem senha cadastrada. Peça ao administrador que a defina "
                              "(ksv-host --set-password %1).")
            .arg(detail);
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

OperatorAuthenticator::OperatorAuthenticator(QString connectionName)
    : connectionName_(std::move(connectionName))
{
    PasswordHash::prepare();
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

OperatorAuthenticator::Result OperatorAuthenticator::authenticate(const QString& operatorCode,
                                                                  const QString& password) const
{
    Record record;
    Result result = whileLocked([&] { return readOperator(normalizedCode(operatorCode), record); });
    if (result.status != Status::SignedIn)
        return result;
    if (!record.found) {
        PasswordHash::spendVerifyWork(password);
        return failure(Status::InvalidCredentials);
    }
    if (record.hash.trimmed().isEmpty()) {
        PasswordHash::spendVerifyWork(password);
        return failure(Status::NoPassword, record.account.code);
    }
    if (!PasswordHash::verify(record.hash, password))
        return failure(Status::InvalidCredentials);
    return whileLocked([&] {
        record.account.branches.clear();
        return readBranches(record.account);
    });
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

OperatorAuthenticator::Result OperatorAuthenticator::readOperator(const QString& code,
                                                                  Record& record) const
{
    QSqlQuery query(QSqlDatabase::database(connectionName_, false));
    query.setForwardOnly(true);
    if (!query.prepare(QStringLiteral("SELECT CDOPERADOR, NMOPERADOR, FLMODUFILI, DSSENHAHASH "
                                      "FROM OPERADOR WHERE CDOPERADOR = ?")))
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
    while (query.next())
        account.branches.append(
            Branch{query.value(0).toString().trimmed(), query.value(1).toString().trimmed()});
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
