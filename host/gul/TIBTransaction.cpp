/*
 * Runs explicit transactions on a TIBDatabase's connection, with inTransaction_ as the state that
 * decides which calls are allowed. StartTransaction needs a connected database and no active
 * transaction; Commit and Rollback need an active one, and a call out of order raises
 * db::EDatabaseError. These three calls also keep AsideRead's mark of uncommitted work in step
 * with the flag.
 */
#include "gul/TIBTransaction.h"

#include "db/AsideRead.h"
#include "db/EDatabaseError.h"

#include <QSqlError>

namespace gul {

namespace {

[[noreturn]] void transactionError(const QString& doing, const QSqlDatabase& database)
{
    throw db::EDatabaseError(QStringLiteral("Não foi possível %1 a transação: %2")
                                 .arg(doing, database.lastError().text()));
}

} // namespace

TIBTransaction::TIBTransaction(QObject* owner) : QObject(owner)
{
}

// The QPointer reads as null once the database is destroyed, so the rollback is then skipped.
TIBTransaction::~TIBTransaction()
{
    // A transaction nobody committed is not to be kept.
    if (inTransaction_ && database_ && database_->Connected())
        database_->Database().rollback();
}

void TIBTransaction::SetDefaultDatabase(TIBDatabase* database)
{
    if (inTransaction_)
        throw db::EDatabaseError(
            QStringLiteral("A transação está ativa: seu banco de dados não pode mudar."));
    database_ = database;
}

QSqlDatabase TIBTransaction::connectedDatabase() const
{
    if (!database_ || !database_->Connected())
        throw db::EDatabaseError(QStringLiteral("A transação não tem banco de dados conectado."));
    return database_->Database();
}

void TIBTransaction::StartTransaction()
{
    if (inTransaction_)
        throw db::EDatabaseError(QStringLiteral("A transação já está ativa."));
    QSqlDatabase database = connectedDatabase();
    if (!database.transaction())
        transactionError(QStringLiteral("iniciar"), database);
    // Set only after the driver accepted, so a refused start leaves the object inactive.
    inTransaction_ = true;
    // Lookups read on the connection itself while it holds changes only it sees.
    db::AsideRead::MarkUncommittedWork(database, true);
}

void TIBTransaction::Commit()
{
    if (!inTransaction_)
        throw db::EDatabaseError(QStringLiteral("A transação não está ativa."));
    QSqlDatabase database = connectedDatabase();
    // A refused commit throws before the flag is cleared: the transaction still counts as active
    // and Rollback may follow.
    if (!database.commit())
        transactionError(QStringLiteral("confirmar"), database);
    inTransaction_ = false;
    db::AsideRead::MarkUncommittedWork(database, false);
}

void TIBTransaction::Rollback()
{
    if (!inTransaction_)
        throw db::EDatabaseError(QStringLiteral("A transação não está ativa."));
    QSqlDatabase database = connectedDatabase();
    // Cleared before the driver is asked, unlike in Commit, so a refused rollback still leaves the
    // object inactive and its database free to change.
    inTransaction_ = false;
    db::AsideRead::MarkUncommittedWork(database, false);
    if (!database.rollback())
        transactionError(QStringLiteral("desfazer"), database);
}

} // namespace gul
