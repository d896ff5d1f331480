/*
 * Wraps a QSqlQuery that is prepared once and run many times, turning Qt's false returns into
 * SampleDataError.
 */
#pragma once

#include "SampleDataError.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace sampledata {

// A prepared statement run again and again with new values, each bound by position.
class Statement {
public:
    Statement(const QSqlDatabase& database, const QString& sql) : query_(database), sql_(sql)
    {
        if (!query_.prepare(sql))
            throw SampleDataError(QStringLiteral("Não foi possível preparar \"%1\": %2")
                                      .arg(sql, query_.lastError().text()));
    }

    template <typename... Values> void run(const Values&... values)
    {
        // The fold over the comma runs left to right, so the first value goes to the first mark.
        // Pass one value for each mark.
        int index = 0;
        (query_.bindValue(index++, QVariant(values)), ...);
        if (!query_.exec())
            throw SampleDataError(
                QStringLiteral("Falha em \"%1\": %2").arg(sql_, query_.lastError().text()));
    }

private:
    QSqlQuery query_;
    // Kept for the error text of run().
    QString sql_;
};

} // namespace sampledata
