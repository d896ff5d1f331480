/*
 * Supplies the SQL text for the generator: the schema scripts, read from a Qt resource and split
 * into statements, and the inserts for references, titles and shares. Values travel as parameters,
 * while table and column names are written into the text. The order of the columns in each insert
 * fixes the order in which a caller has to bind or nest its values.
 */
#include "SqlStatements.h"

#include "SqlScriptSplit.h"

#include <QFile>

// A resource in a static library is linked only when something names it.
static void initSchemaResource()
{
    // The macro declares a function of the global namespace, so it cannot be expanded inside
    // sampledata; hence this wrapper outside it.
    Q_INIT_RESOURCE(sampledata);
}

namespace sampledata {

namespace {

// A resource that cannot be opened gives an empty list and no error here; createSchema refuses
// such a list.
QStringList schemaStatements(const QString& resource)
{
    initSchemaResource();
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return sqlscript::SplitSqlScript(QString::fromUtf8(file.readAll()));
}

} // namespace

QStringList sqliteSchema()
{
    return schemaStatements(QStringLiteral(":/sampledata/sqlite-schema.sql"));
}

QStringList postgresqlSchema()
{
    return schemaStatements(QStringLiteral(":/sampledata/postgresql-schema.sql"));
}

// For FILIAL with key CDFILIAL and other column NMFILIAL the shared form ends in ON CONFLICT
// (CDFILIAL) DO UPDATE SET NMFILIAL = excluded.NMFILIAL, where `excluded` is the row that was
// refused. That form needs a unique or primary key on exactly the key columns.
QString upsert(bool firebird, const QString& table, const QStringList& keys,
               const QStringList& others)
{
    const QStringList columns = keys + others;
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    const QString values =
        QStringLiteral("(%1) VALUES (%2)")
            .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    if (firebird)
        return QStringLiteral("UPDATE OR INSERT INTO %1 %2 MATCHING (%3)")
            .arg(table, values, keys.join(QStringLiteral(", ")));
    // Without other columns the list stays empty, and as SET needs at least one assignment the
    // statement then says DO NOTHING.
    QStringList updates;
    for (const QString& column : others)
        updates << QStringLiteral("%1 = excluded.%1").arg(column);
    return QStringLiteral("INSERT INTO %1 %2 ON CONFLICT (%3) DO %4")
        .arg(table, values, keys.join(QStringLiteral(", ")),
             updates.isEmpty()
                 ? QStringLiteral("NOTHING")
                 : QStringLiteral("UPDATE SET ") + updates.join(QStringLiteral(", ")));
}

// Amounts travel as whole cents and parts as hundredths of a percent, and the database divides:
// on Firebird an exact NUMERIC division, so no amount ever passes through a double; on SQLite
// the nearest double, the same one its own parsing of "1234.56" gives.
QString insertTitle()
{
    // The decimals in 100.00 matter: 123456 cents become 1234.56, while SQLite would cut a
    // division by the integer 100 down to 1234.
    return QStringLiteral("INSERT INTO TITULO (IDTITULO, CDEMPRESA, NRTITULO, TPTITULO, DTVENC, "
                          "VLLIQUIDO, STATUS, DSHISTORICO) "
                          "VALUES (?, ?, ?, ?, ?, CAST(? AS BIGINT) / 100.00, ?, ?)");
}

QString insertShare()
{
    // The part is scaled like the amount: 3333 hundredths of a percent are stored as 33.33.
    return QStringLiteral("INSERT INTO RATEIO (IDTITULO, NRSEQUENCIA, CDFILILANC, CDCENTCUST, "
                          "PCRATEIO, VLRATEIO) "
                          "VALUES (?, ?, ?, ?, CAST(? AS INTEGER) / 100.00, "
                          "CAST(? AS BIGINT) / 100.00)");
}

QString insertTitlesFromJson()
{
    // json_each gives one row per inner array, and its elements are taken by position: id,
    // company, number, kind, due, cents, status, history. JSON integers arrive as integers, so
    // 100.0 keeps the division from dropping the cents.
    return QStringLiteral(
        "INSERT INTO TITULO (IDTITULO, CDEMPRESA, NRTITULO, TPTITULO, DTVENC, VLLIQUIDO, STATUS, "
        "DSHISTORICO) "
        "SELECT json_extract(value, '$[0]'), json_extract(value, '$[1]'), "
        "json_extract(value, '$[2]'), json_extract(value, '$[3]'), json_extract(value, '$[4]'), "
        "json_extract(value, '$[5]') / 100.0, json_extract(value, '$[6]'), "
        "json_extract(value, '$[7]') "
        "FROM json_each(?)");
}

QString insertSharesFromJson()
{
    // Positions follow the parameters of insertShare: title id, sequence, branch, cost centre,
    // part, amount.
    return QStringLiteral(
        "INSERT INTO RATEIO (IDTITULO, NRSEQUENCIA, CDFILILANC, CDCENTCUST, PCRATEIO, VLRATEIO) "
        "SELECT json_extract(value, '$[0]'), json_extract(value, '$[1]'), "
        "json_extract(value, '$[2]'), json_extract(value, '$[3]'), "
        "json_extract(value, '$[4]') / 100.0, json_extract(value, '$[5]') / 100.0 "
        "FROM json_each(?)");
}

} // namespace sampledata
