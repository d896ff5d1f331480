#include "FloorScript.h"

#include "db/SqlPlaceholders.h"

#include <QDateTime>

namespace bench {

namespace {

QString quoted(const QString& text)
{
    QString doubled = text;
    return u'\'' + doubled.replace(u'\'', QStringLiteral("''")) + u'\'';
}

// The value as a SQL literal of Firebird's: what the driver would have bound in its place.
QString firebirdLiteral(const db::TParam& param)
{
    if (param.IsNull())
        return QStringLiteral("NULL");
    const QVariant value = param.toSqlValue();
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return QStringLiteral("TIMESTAMP ") +
               quoted(value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
    case QMetaType::QDate:
        return QStringLiteral("DATE ") + quoted(value.toDate().toString(Qt::ISODate));
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return value.toString();
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    default:
        return quoted(value.toString());
    }
}

} // namespace

QVariantMap boundValues(const db::TParams& params)
{
    QVariantMap values;
    for (const db::TParam& param : params) {
        values.insert(param.Name().toUnicode(), param.DataType() == db::ftDateTime
                                                    ? param.AsDateTime().toDateTime().toString(
                                                          QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))
                                                    : param.AsString().toUnicode());
    }
    return values;
}

namespace {

// The values through `.parameter set`, bound as the kit binds them.
QString sqliteParameters(const db::TParams& params)
{
    QString script;
    const QVariantMap values = boundValues(params);
    for (auto value = values.cbegin(); value != values.cend(); ++value) {
        // The shell evaluates the value as SQL: the double quotes keep the literal's quotes.
        script += QStringLiteral(".parameter set :%1 \"%2\"\n")
                      .arg(value.key(), quoted(value.value().toString()));
    }
    return script;
}

bool isColumn(const qr::ReportDefinition& report, const QString& field)
{
    return report.columnIndex(field) >= 0;
}

// The CSV's cells as expressions over the report's result: a group's code, unless a column shows
// it, and its name (the text after "code - "), unless a column shows it; then the columns.
QStringList csvCells(const qr::ReportDefinition& report)
{
    QStringList cells;
    for (const qr::ReportGroup& group : report.groups) {
        if (!group.key.isEmpty() && !isColumn(report, group.key))
            cells << group.key;
        if (isColumn(report, group.field))
            continue;
        cells << (group.key.isEmpty()
                      ? group.field
                      : QStringLiteral("substr(%1, length(%2) + 4)").arg(group.field, group.key));
    }
    for (const qr::ReportColumn& column : report.columns)
        cells << column.field;
    return cells;
}

} // namespace

QString sqliteShellScript(const QString& sql, const db::TParams& params)
{
    return QStringLiteral(".timer on\n") + sqliteParameters(params) +
           QStringLiteral(".output /dev/null\n") + sql + QStringLiteral(";\n");
}

QString sqliteCsvScript(const qr::ReportDefinition& report, const QString& sql,
                        const db::TParams& params, const QString& outPath)
{
    return sqliteParameters(params) +
           QStringLiteral(".mode csv\n.separator \";\" \"\\r\\n\"\n.headers on\n") +
           QStringLiteral(".output %1\n").arg(outPath) + QStringLiteral("SELECT ") +
           csvCells(report).join(QStringLiteral(", ")) + QStringLiteral(" FROM (\n") + sql +
           QStringLiteral("\n);\n");
}

namespace {

QString inlined(const QString& sql, const db::TParams& params)
{
    QString inlined = sql;
    const QList<db::SqlPlaceholder> placeholders = db::FindPlaceholders(sql);
    // From the last, so the positions before stay where they were.
    for (auto placeholder = placeholders.crbegin(); placeholder != placeholders.crend();
         ++placeholder) {
        const db::TParam* param = params.FindParam(placeholder->name);
        inlined.replace(placeholder->position, placeholder->length,
                        param ? firebirdLiteral(*param) : QStringLiteral("NULL"));
    }
    return inlined;
}

} // namespace

QString isqlScript(const QString& sql, const db::TParams& params)
{
    return QStringLiteral("SET STATS ON;\nOUTPUT /dev/null;\n") + inlined(sql, params) +
           QStringLiteral(";\nOUTPUT;\n");
}

QString inlinedOneLine(const QString& sql, const db::TParams& params)
{
    return inlined(sql, params).split(u'\n').join(u' ');
}

QString psqlCopyScript(const QString& sql, const db::TParams& params, const QString& outPath)
{
    return QStringLiteral("\\copy (%1) to %2 with (format csv, header, delimiter ';')\n")
        .arg(inlinedOneLine(sql, params), quoted(outPath));
}

} // namespace bench
