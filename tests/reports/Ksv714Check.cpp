#include "Ksv714Check.h"

#include "qr/Qrddlgs.h"
#include "rtl/TDateTime.h"

#include <QFile>
#include <QLocale>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <map>
#include <stdexcept>

namespace reportstest {

namespace {

QStringList codesOf(const QString& list)
{
    return list.split(QLatin1Char('_'), Qt::SkipEmptyParts);
}

QString statusText(const QString& code)
{
    if (code == u"B")
        return QStringLiteral("Baixada");
    if (code == u"D")
        return QStringLiteral("Descontada");
    if (code == u"A")
        return QStringLiteral("Em aberto");
    if (code == u"P")
        return QStringLiteral("Planejada");
    return QStringLiteral("?") + code;
}

// The number edit reads an empty text as zero.
qint64 editCents(const QString& text)
{
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const double value = QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(text, &ok);
    if (!ok)
        throw std::invalid_argument("not a pt-BR number: " + text.toStdString());
    return qRound64(value * 100.0);
}

bool valueRangeApplies(const ScreenFilter& filter)
{
    return editCents(filter.valueFrom) != 0 || editCents(filter.valueTo) != 0;
}

// The WHERE of a direct query on TITULO T (and, with `shares`, RATEIO R and its branch and
// cost-centre lists): each restriction a plain comparison with bound values, so none of the
// report's conversions or code-list tests is reused.
class Conditions {
public:
    Conditions(const QSqlDatabase& database, const ScreenFilter& filter, bool shares)
        : sqlite_(database.driverName() == QLatin1String("QSQLITE"))
    {
        add(QStringLiteral("T.DTVENC BETWEEN ? AND ?"), {date(filter.from), date(filter.to)});
        in(QStringLiteral("T.CDEMPRESA"), codesOf(filter.companies));
        if (shares && filter.branches != u"T")
            in(QStringLiteral("R.CDFILILANC"), codesOf(filter.branches));
        if (shares && filter.costCentres != u"T")
            in(QStringLiteral("R.CDCENTCUST"), codesOf(filter.costCentres));
        if (filter.status != u"T")
            add(QStringLiteral("T.STATUS = ?"), {filter.status});
        if (valueRangeApplies(filter))
            add(QStringLiteral("CAST(ROUND(T.VLLIQUIDO * 100, 0) AS BIGINT) BETWEEN ? AND ?"),
                {editCents(filter.valueFrom), editCents(filter.valueTo)});
    }

    QString where() const
    {
        return QStringLiteral("WHERE ") + terms_.join(QStringLiteral(" AND "));
    }

    QSqlQuery run(const QSqlDatabase& database, const QString& sql) const
    {
        QSqlQuery query(database);
        query.setForwardOnly(true);
        if (!query.prepare(sql))
            throw std::runtime_error(query.lastError().text().toStdString());
        for (int i = 0; i < values_.size(); ++i)
            query.bindValue(i, values_[i]);
        if (!query.exec())
            throw std::runtime_error(query.lastError().text().toStdString());
        return query;
    }

private:
    QVariant date(const QDate& day) const
    {
        return sqlite_ ? QVariant(day.toString(Qt::ISODate)) : QVariant(day);
    }

    void add(const QString& term, const QVariantList& values)
    {
        terms_ << term;
        values_ << values;
    }

    void in(const QString& column, const QStringList& codes)
    {
        QStringList marks;
        QVariantList values;
        for (const QString& code : codes) {
            marks << QStringLiteral("?");
            values << code;
        }
        add(QStringLiteral("%1 IN (%2)").arg(column, marks.join(QStringLiteral(", "))), values);
    }

    bool sqlite_;
    QStringList terms_;
    QVariantList values_;
};

bool isColumn(const qr::ReportDefinition& report, const QString& field)
{
    return std::any_of(report.columns.begin(), report.columns.end(),
                       [&](const qr::ReportColumn& column) { return column.field == field; });
}

// A row as the CSV writes it: each group's code and name first (but for what a column holds),
// the columns after. `texts` holds a group's name under the group's field.
QString lineOf(const qr::ReportDefinition& report, const QHash<QString, QString>& texts)
{
    QStringList fields;
    for (const qr::ReportGroup& group : report.groups) {
        for (const QString& field : {group.key, group.field}) {
            if (!field.isEmpty() && !isColumn(report, field))
                fields << texts.value(field, QStringLiteral("<%1?>").arg(field));
        }
    }
    for (const qr::ReportColumn& column : report.columns)
        fields << texts.value(column.field, QStringLiteral("<%1?>").arg(column.field));
    return fields.join(QLatin1Char(';'));
}

} // namespace

void writeAsTheScreen(db::TParams& params, const ScreenFilter& filter)
{
    const auto has = [&params](const char* name) {
        return Qrddlgs::ExistParam(params, rtl::AnsiString(name));
    };
    const auto text = [&](const char* name, const QString& value) {
        if (has(name))
            params.ParamByName(QString::fromLatin1(name))
                .SetAsString(rtl::AnsiString::fromUnicode(value));
    };
    if (has("DATVENIN"))
        params.ParamByName(QStringLiteral("DATVENIN"))
            .SetAsDateTime(rtl::TDateTime::fromDate(filter.from));
    if (has("DATVENFIN"))
        params.ParamByName(QStringLiteral("DATVENFIN"))
            .SetAsDateTime(rtl::TDateTime::fromDate(filter.to));
    text("CDEMPRESA", filter.companies);
    text("CDFILILANC", filter.branches);
    text("CENTCUST", filter.costCentres);
    text("STATUS", filter.status);
    const bool noRange = !valueRangeApplies(filter);
    text("TVALOR", noRange ? QStringLiteral("T") : QString());
    text("VALORINI", noRange ? QStringLiteral("0") : filter.valueFrom);
    text("VALORFIM", noRange ? QStringLiteral("0") : filter.valueTo);
}

void ScreenStandIn::rpddPadraoBeforeGetQueryParams(db::TParams* Params, bool& Value)
{
    Q_UNUSED(Value);
    declared.clear();
    for (const db::TParam& param : *Params)
        declared << param.Name().toUnicode();
    writeAsTheScreen(*Params, filter);
}

QStringList csvRows(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("cannot open ") + path};
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    if (!lines.isEmpty())
        lines.removeFirst();
    return lines;
}

Expected expectedShares(const QSqlDatabase& database, const qr::ReportDefinition& report,
                        const ScreenFilter& filter, const QStringList& order)
{
    const Conditions conditions(database, filter, true);
    QSqlQuery query = conditions.run(
        database,
        QStringLiteral("SELECT T.CDEMPRESA, T.NRTITULO, T.DTVENC, T.DSHISTORICO, R.CDFILILANC, "
                       "R.CDCENTCUST, T.STATUS, CAST(ROUND(T.VLLIQUIDO * 100, 0) AS BIGINT), "
                       "CAST(ROUND(R.PCRATEIO * 100, 0) AS BIGINT), T.TPTITULO, "
                       "CAST(ROUND(R.VLRATEIO * 100, 0) AS BIGINT), F.NMFILIAL, C.NMCENTCUST "
                       "FROM RATEIO R JOIN TITULO T ON T.IDTITULO = R.IDTITULO "
                       "JOIN FILIAL F ON F.CDFILIAL = R.CDFILILANC "
                       "JOIN CENTCUST C ON C.CDCENTCUST = R.CDCENTCUST ") +
            conditions.where() + QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", ")));
    Expected expected;
    while (query.next()) {
        const bool expense = query.value(9).toString().trimmed() == u"D";
        const qint64 share = query.value(10).toLongLong();
        const QHash<QString, QString> texts = {
            {"CDEMPRESA", query.value(0).toString().trimmed()},
            {"NRTITULO", query.value(1).toString().trimmed()},
            {"DTVENC", query.value(2).toDate().toString(QStringLiteral("dd/MM/yyyy"))},
            {"DSHISTORICO", query.value(3).toString().trimmed()},
            {"CDFILILANC", query.value(4).toString().trimmed()},
            {"CDCENTCUST", query.value(5).toString().trimmed()},
            {"SITUACAO", statusText(query.value(6).toString().trimmed())},
            {"VLLIQUIDO", csvMoney(query.value(7).toLongLong())},
            {"PCRATEIO", csvMoney(query.value(8).toLongLong())},
            {"VLDESPESA", expense ? csvMoney(share) : QString()},
            {"VLRECEITA", expense ? QString() : csvMoney(share)},
            {"FILIAL", query.value(11).toString().trimmed()},
            {"CENTRO", query.value(12).toString().trimmed()},
        };
        expected.rows << lineOf(report, texts);
        expected.totals[expense ? QStringLiteral("VLDESPESA") : QStringLiteral("VLRECEITA")] +=
            share;
    }
    return expected;
}

Expected expectedSummary(const QSqlDatabase& database, const qr::ReportDefinition& report,
                         const ScreenFilter& filter)
{
    // Under a branch or cost-centre list the amounts are those of the shares in the lists, and a
    // title counts once when it has any; with neither, the titles' net values.
    const bool shares = filter.branches != u"T" || filter.costCentres != u"T";
    const Conditions conditions(database, filter, shares);
    const QString amount = shares ? QStringLiteral("R.VLRATEIO") : QStringLiteral("T.VLLIQUIDO");
    const QString from = shares ? QStringLiteral("FROM RATEIO R JOIN TITULO T ON T.IDTITULO = "
                                                 "R.IDTITULO ")
                                : QStringLiteral("FROM TITULO T ");
    QSqlQuery query = conditions.run(
        database, QStringLiteral("SELECT T.CDEMPRESA, T.STATUS, T.TPTITULO, "
                                 "CAST(ROUND(%1 * 100, 0) AS BIGINT), E.NMEMPRESA, T.IDTITULO ")
                          .arg(amount) +
                      from + QStringLiteral("JOIN EMPRESA E ON E.CDEMPRESA = T.CDEMPRESA ") +
                      conditions.where());
    struct Sums {
        QString name; // the company's
        QSet<qint64> titles;
        qint64 expenses = 0;
        qint64 revenues = 0;
    };
    // Company, then status code: the order the summary lists them in.
    std::map<std::pair<QString, QString>, Sums> sums;
    while (query.next()) {
        Sums& entry =
            sums[{query.value(0).toString().trimmed(), query.value(1).toString().trimmed()}];
        entry.name = query.value(4).toString().trimmed();
        entry.titles.insert(query.value(5).toLongLong());
        (query.value(2).toString().trimmed() == u"D" ? entry.expenses : entry.revenues) +=
            query.value(3).toLongLong();
    }
    Expected expected;
    for (const auto& [key, entry] : sums) {
        const qint64 titles = entry.titles.size();
        expected.rows << lineOf(report, {{"CDEMPRESA", key.first},
                                         {"EMPRESA", entry.name},
                                         {"SITUACAO", statusText(key.second)},
                                         {"QTTITULOS", QString::number(titles)},
                                         {"VLDESPESA", csvMoney(entry.expenses)},
                                         {"VLRECEITA", csvMoney(entry.revenues)},
                                         {"VLSALDO", csvMoney(entry.revenues - entry.expenses)}});
        expected.totals[QStringLiteral("QTTITULOS")] += titles;
        expected.totals[QStringLiteral("VLDESPESA")] += entry.expenses;
        expected.totals[QStringLiteral("VLRECEITA")] += entry.revenues;
        expected.totals[QStringLiteral("VLSALDO")] += entry.revenues - entry.expenses;
    }
    return expected;
}

QString pageMoney(qint64 cents)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil)
        .toString(static_cast<double>(cents) / 100.0, 'f', 2);
}

QString csvMoney(qint64 cents)
{
    const qint64 whole = qAbs(cents);
    return QStringLiteral("%1%2,%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString())
        .arg(whole / 100)
        .arg(whole % 100, 2, 10, QLatin1Char('0'));
}

} // namespace reportstest
