/*
 * Makes random passwords and writes their hashes to the operator table directly, without
 * OperatorPasswordWriter, so that a test can prepare an operator in one call.
 */
#pragma once

#include "PasswordHash.h"

#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

// Passwords the tests make up at run time, and their hashes written straight into OPERADOR.
namespace testpasswords {

inline QString generate()
{
    // Base 36 gives digits and small letters, so the text is plain ASCII without blanks or quotes.
    // Its length varies, since the numbers aren't padded.
    QRandomGenerator* random = QRandomGenerator::system();
    return QStringLiteral("t%1-%2").arg(random->generate64(), 0, 36).arg(random->generate(), 0, 36);
}

inline bool storeHash(const QSqlDatabase& database, const QString& operatorCode,
                      const QString& password)
{
    QSqlQuery query(database);
    query.prepare(QStringLiteral("UPDATE OPERADOR SET DSSENHAHASH = ? WHERE CDOPERADOR = ?"));
    query.addBindValue(QString::fromLatin1(PasswordHash::make(password)));
    query.addBindValue(operatorCode);
    // An UPDATE that matches no row still succeeds, so the row count is what catches an unknown
    // operator.
    return query.exec() && query.numRowsAffected() == 1;
}

// The statement runs as written, with nothing bound; text put into it must already be valid SQL.
inline bool run(const QSqlDatabase& database, const QString& statement)
{
    QSqlQuery query(database);
    return query.exec(statement);
}

} // namespace testpasswords
