/*
 * Runs a lookup's SQL through a bare QSqlQuery, to give both the rows the dialog is expected to
 * list and a cost to compare it with. read() fetches the full list, readHolding() asks the
 * database again with the filter in the SQL, and countHolding() filters rows already read.
 */
#include "PlainQueryFloor.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <utility>

PlainQueryFloor::PlainQueryFloor(QSqlDatabase database, QString sql, QVariantMap params,
                                 QString codeColumn, QString nameColumn)
    : database_(std::move(database)), sql_(std::move(sql)), params_(std::move(params)),
      codeColumn_(std::move(codeColumn)), nameColumn_(std::move(nameColumn))
{
}

QList<LookupRow> PlainQueryFloor::read(QString& error) const
{
    QSqlQuery query(database_);
    query.setForwardOnly(true);
    if (!query.prepare(sql_)) {
        error = query.lastError().text();
        return {};
    }
    // The map's names carry no colon; it is added here to match the placeholders in the SQL.
    for (auto param = params_.cbegin(); param != params_.cend(); ++param)
        query.bindValue(u':' + param.key(), param.value());
    if (!query.exec()) {
        error = query.lastError().text();
        return {};
    }
    QList<LookupRow> rows;
    while (query.next())
        rows.append({query.value(0).toString(), query.value(1).toString()});
    return rows;
}

QString PlainQueryFloor::narrowedSql() const
{
    // The SQL becomes a subquery, so it must not end in a semicolon. The quoted '%' signs are no
    // arg() markers, as no digit follows them, and reach SQLite as LIKE wildcards.
    return QStringLiteral("SELECT * FROM (%1) AS LISTA WHERE LISTA.%2 LIKE '%' || :filtro || '%' "
                          "OR LISTA.%3 LIKE '%' || :filtro || '%'")
        .arg(sql_.trimmed(), codeColumn_, nameColumn_);
}

int PlainQueryFloor::readHolding(const QString& text) const
{
    QSqlQuery query(database_);
    query.setForwardOnly(true);
    if (!query.prepare(narrowedSql()))
        return -1;
    for (auto param = params_.cbegin(); param != params_.cend(); ++param)
        query.bindValue(u':' + param.key(), param.value());
    query.bindValue(QStringLiteral(":filtro"), text);
    if (!query.exec())
        return -1;
    int rows = 0;
    // Kept so that the cost includes making and storing the strings, as in read().
    QList<LookupRow> kept;
    while (query.next()) {
        kept.append({query.value(0).toString(), query.value(1).toString()});
        ++rows;
    }
    return rows;
}

int countHolding(const QList<LookupRow>& rows, const QString& text)
{
    int count = 0;
    for (const LookupRow& row : rows) {
        // A row that matches in both columns counts once.
        if (row.code.contains(text, Qt::CaseInsensitive) ||
            row.name.contains(text, Qt::CaseInsensitive))
            ++count;
    }
    return count;
}
