/*
 * Checks an operator's code and a new password, hashes the password and stores the hash in the
 * operator's row. Whatever fails ends in refuse(), which throws, so a return from setPassword
 * means that the UPDATE reached a row. The checks and the hashing come before the connection is
 * touched, so a refused password costs no database work.
 */
#include "OperatorPasswordWriter.h"

#include "OperatorAuthenticator.h"
#include "PasswordHash.h"

#include "rtl/Exception.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <utility>

namespace {

[[noreturn]] void refuse(const QString& reason)
{
    throw rtl::Exception(QStringLiteral("A senha não foi gravada: %1").arg(reason));
}

QString passwordProblem(const QString& password)
{
    // Counted in code points: four emoji are eight UTF-16 units but four characters here, and are
    // refused.
    const auto characters = password.toUcs4();
    if (characters.size() < OperatorPasswordWriter::kMinimumLength)
        return QStringLiteral("ela deve ter pelo menos %1 caracteres.")
            .arg(OperatorPasswordWriter::kMinimumLength);
    if (password.trimmed().isEmpty())
        return QStringLiteral("ela não pode ser feita só de espaços.");
    const bool hasControl = std::any_of(characters.begin(), characters.end(), [](uint c) {
        return QChar::category(c) == QChar::Other_Control;
    });
    if (hasControl)
        return QStringLiteral("ela não pode ter caracteres de controle (como a quebra de linha "
                              "ou a tabulação).");
    return {};
}

} // namespace

OperatorPasswordWriter::OperatorPasswordWriter(QString connectionName)
    : connectionName_(std::move(connectionName))
{
}

void OperatorPasswordWriter::checkCode(const QString& operatorCode)
{
    if (const QString problem = OperatorAuthenticator::codeProblem(operatorCode);
        !problem.isEmpty())
        refuse(problem);
}

void OperatorPasswordWriter::setPassword(const QString& operatorCode, const QString& password) const
{
    checkCode(operatorCode);
    if (const QString problem = passwordProblem(password); !problem.isEmpty())
        refuse(problem);
    const QString code = OperatorAuthenticator::normalizedCode(operatorCode);
    // Hashed before the transaction begins, as the hash is slow by design and would hold it open
    // meanwhile.
    const QByteArray hash = PasswordHash::make(password);

    QSqlDatabase database = QSqlDatabase::database(connectionName_, false);
    // False when the driver has no transactions or cannot begin one; the UPDATE then runs without
    // them, and the commit and rollbacks below are skipped.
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
    // An UPDATE that matches no row still succeeds, so only the row count tells an unknown
    // operator.
    if (query.numRowsAffected() < 1) {
        if (inTransaction)
            database.rollback();
        refuse(QStringLiteral("o operador '%1' não está cadastrado.").arg(code));
    }
    if (inTransaction && !database.commit())
        refuse(database.lastError().text());
}
