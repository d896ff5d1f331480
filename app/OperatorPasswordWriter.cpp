#include "OperatorPasswordWriter.h"

#include "OperatorAuthenticator.h"
#include "PasswordHash.h"

#include "rtl/Exception.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <utility>

namespace {

[[noreturn]] void refuse(const QString& reason)
{
    throw rtl::Exception(QStringLiteral("A senha não foi gravada: %1").arg(reason));
}

} // namespace

OperatorPasswordWriter::OperatorPasswordWriter(QString connectionName)
    : connectionName_(std::move(connectionName))
{
}

void OperatorPasswordWriter::setPassword(const QString& operatorCode, const QString& password) const
{
    if (password.size() < kMinimumLength)
        refuse(QStringLiteral("ela deve ter pelo menos %1 caracteres.").arg(kMinimumLength));
    const QString code = OperatorAuthenticator::normalizedCode(operatorCode);
    const QByteArray hash = PasswordHash::make(password);

    QSqlDatabase database = QSqlDatabase::database(connectionName_, false);
    const bool inTransaction = database.transaction();
    QSqlQuery query(database);
    query.prepare(QStringLiteral("UPDATE OPERADOR SET DSSENHAHASH = ? WHERE CDOPERADOR = ?"));
    query.addBindValue(QString::fromLatin1(hash));
    query.addBindValue(code);
    if (!query.exec()) {
        const QString error = query.lastError().text();
        if (inTransaction)
            database.rollback();
        refuse(error);
    }
    if (query.numRowsAffected() < 1) {
        if (inTransaction)
            database.rollback();
        refuse(QStringLiteral("o operador '%1' não está cadastrado.").arg(code));
    }
    if (inTransaction && !database.commit())
        refuse(database.lastError().text());
}
