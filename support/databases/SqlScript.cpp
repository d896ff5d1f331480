/*
 * Runs an SQL script file against an open connection and resolves paths in the source tree. The
 * file is read and split completely before the first statement is executed, and an empty script
 * succeeds.
 */
#include "SqlScript.h"

#include "SqlScriptSplit.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace testsupport {

bool runSqlScript(QSqlDatabase& database, const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    const QStringList statements = sqlscript::SplitSqlScript(QString::fromUtf8(file.readAll()));
    for (const QString& statement : statements) {
        QSqlQuery query(database);
        if (!query.exec(statement)) {
            if (error)
                *error =
                    QStringLiteral("%1: %2\n%3").arg(path, query.lastError().text(), statement);
            // No transaction is opened here, so statements that ran before the failing one are not
            // undone by this function.
            return false;
        }
    }
    return true;
}

QString sourcePath(const QString& relative)
{
    return QDir(QStringLiteral(KSV_SOURCE_DIR)).filePath(relative);
}

} // namespace testsupport
