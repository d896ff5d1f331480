/*
 * Works out from the tables what a report on titles and their shares should list, and reads back
 * what the report wrote, so that the two can be compared. One ScreenFilter feeds both sides: it
 * fills the report's parameters as the screen would, and it becomes the WHERE of direct queries
 * that give the expected rows and totals. Both sides end in the same form, rows joined by
 * semicolons and sums as whole cents or counts, so that equality is exact. Queries that fail
 * throw, while faults found in a sheet are collected for the caller.
 */
#include "Ksv714Check.h"

#include "XlsxReadBack.h"

#include "qr/GroupColumns.h"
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

// Lists of codes come joined by underscores: "01_05_" gives 01 and 05, the empty part after the
// last underscore being dropped.
QStringList codesOf(const QString& list)
{
    return list.split(QLatin1Char('_'), Qt::SkipEmptyParts);
}

// An unknown code comes out with a question mark in front, "X" as "?X", so that it shows in the
// compared row instead of passing for a known status.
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
    // A decimal such as 1234.56 has no exact binary form, and a hundred times it may fall just
    // beside the whole number. Rounding, not cutting off, gives 123456 cents for "1.234,56".
    return qRound64(value * 100.0);
}

// A range with zero at both ends means no range, so "" and "0,00" are alike. One end is enough:
// from "" to "100,00" applies as 0 to 10000 cents. The direct queries and the report's parameters
// both ask here, so they cannot disagree.
bool valueRangeApplies(const ScreenFilter& filter)
{
    return editCents(filter.valueFrom) != 0 || editCents(filter.valueTo) != 0;
}

// The WHERE of a direct query on TITULO T (and, with `shares`, RATEIO R and its branch and
// cost-centre lists): each restriction a plain comparison with bound values, so none of the
// report's conversions or code-list tests is reused.
class Conditions {
public:
    // Terms and values are added together and in the same order, because run() binds by position.
    // The query that uses them must call the titles T and, with shares, the shares R. The
    // restriction on dates is there in every case, so where() is not left without a term.
    Conditions(const QSqlDatabase& database, const ScreenFilter& filter, bool shares)
        : sqlite_(database.driverName() == QLatin1String("QSQLITE"))
    {
        add(QStringLiteral("T.DTVENC BETWEEN ? AND ?"), {date(filter.from), date(filter.to)});
        in(QStringLiteral("T.CDEMPRESA"), codesOf(filter.companies));
        // "T" on the screen means all: it adds no restriction instead of being looked up as a
        // code.
        if (shares && filter.branches != u"T")
            in(QStringLiteral("R.CDFILILANC"), codesOf(filter.branches));
        if (shares && filter.costCentres != u"T")
            in(QStringLiteral("R.CDCENTCUST"), codesOf(filter.costCentres));
        if (filter.status != u"T")
            add(QStringLiteral("T.STATUS = ?"), {filter.status});
        // The comparison is made in whole cents on both sides, so an amount equal to either end of
        // the range is inside it.
        if (valueRangeApplies(filter))
            add(QStringLiteral("CAST(ROUND(T.VLLIQUIDO * 100, 0) AS BIGINT) BETWEEN ? AND ?"),
                {editCents(filter.valueFrom), editCents(filter.valueTo)});
    }

    QString where() const
    {
        return QStringLiteral("WHERE ") + terms_.join(QStringLiteral(" AND "));
    }

    // The statement may have no placeholders but those of where(), or the values would be bound to
    // the wrong ones. The query comes back executed and standing before its first row, so callers
    // begin with next().
    QSqlQuery run(const QSqlDatabase& database, const QString& sql) const
    {
        QSqlQuery query(database);
        // The rows are read once from first to last, so the driver need not keep them. This has to
        // be set before the query is executed.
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
        // SQLite has no date type of its own. ISO text such as 2024-01-05 sorts in the order of
        // the dates, so BETWEEN works on it; other drivers get a real date.
        return sqlite_ ? QVariant(day.toString(Qt::ISODate)) : QVariant(day);
    }

    void add(const QString& term, const QVariantList& values)
    {
        terms_ << term;
        values_ << values;
    }

    void in(const QString& column, const QStringList& codes)
    {
        // One placeholder for each code: two branches give "R.CDFILILANC IN (?, ?)" and two
        // values.
        QStringList marks;
        QVariantList values;
        for (const QString& code : codes) {
            marks << QStringLiteral("?");
            values << code;
        }
        add(QStringLiteral("%1 IN (%2)").arg(column, marks.join(QStringLiteral(", "))), values);
    }

    // Set in the initialiser list, since the constructor's body already needs it to bind the
    // dates.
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
        // A group without a code has an empty key, which is passed over. A code or name that is
        // also a column is left to the loop below, so that it does not appear twice.
        for (const QString& field : {group.key, group.field}) {
            // A field that has no text here comes out as its name in brackets, such as <CENTRO?>,
            // so a report with an unforeseen field fails the comparison visibly.
            if (!field.isEmpty() && !isColumn(report, field))
                fields << texts.value(field, QStringLiteral("<%1?>").arg(field));
        }
    }
    for (const qr::ReportColumn& column : report.columns)
        fields << texts.value(column.field, QStringLiteral("<%1?>").arg(column.field));
    return fields.join(QLatin1Char(';'));
}

} // namespace

// Only parameters that the report declares are written, so the same filter serves reports with
// different sets of them.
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
    // With no range TVALOR is "T" and both ends are "0", whatever the edits hold. With a range
    // TVALOR is empty and the texts go in as typed.
    const bool noRange = !valueRangeApplies(filter);
    text("TVALOR", noRange ? QStringLiteral("T") : QString());
    text("VALORINI", noRange ? QStringLiteral("0") : filter.valueFrom);
    text("VALORFIM", noRange ? QStringLiteral("0") : filter.valueTo);
}

// Fills the parameters when the report asks for them. The list of declared names is emptied first,
// so after several calls it holds those of the last one, and the caller can check which parameters
// the report has.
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
    // The failure is returned as a row, so it turns up in the caller's comparison with the
    // expected rows instead of looking like an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("cannot open ") + path};
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // Rows are split only at CR LF, so a lone line feed inside a text does not break its row. The
    // first line holds the labels and is dropped; quoting within the fields is left as it is.
    QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    if (!lines.isEmpty())
        lines.removeFirst();
    return lines;
}

// Gives one row for each share, not for each title, sorted by the SQL terms in `order`, which must
// not be empty. The title's net value repeats on every share of it, so only the shares' own
// amounts go into the totals.
Expected expectedShares(const QSqlDatabase& database, const qr::ReportDefinition& report,
                        const ScreenFilter& filter, const QStringList& order)
{
    const Conditions conditions(database, filter, true);
    // Amounts and percentages are turned into whole hundredths by the database, so that adding
    // them up here brings no rounding error. The columns are read by position below, so a change
    // to this list has to be followed there.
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
        // Type D is an expense and any other type counts as revenue. Codes are trimmed throughout,
        // as fixed-length columns may give them padded with blanks.
        const bool expense = query.value(9).toString().trimmed() == u"D";
        const qint64 share = query.value(10).toLongLong();
        // Each share fills one of the two amount columns and leaves the other empty, not zero.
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
        // The entry for a field starts at zero when first used, so a kind of title that does not
        // occur has no entry in the totals at all.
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
    // The rows come ungrouped and are added up below, so the expected sums do not rest on a GROUP
    // BY in the database.
    QSqlQuery query = conditions.run(
        database, QStringLiteral("SELECT T.CDEMPRESA, T.STATUS, T.TPTITULO, "
                                 "CAST(ROUND(%1 * 100, 0) AS BIGINT), E.NMEMPRESA, T.IDTITULO ")
                          .arg(amount) +
                      from + QStringLiteral("JOIN EMPRESA E ON E.CDEMPRESA = T.CDEMPRESA ") +
                      conditions.where());
    struct Sums {
        QString name; // the company's
        // A set, because the join with the shares returns a title once for each share: a title
        // with three shares counts as one, while all three amounts are added.
        QSet<qint64> titles;
        qint64 expenses = 0;
        qint64 revenues = 0;
    };
    // Company, then status code: the order the summary lists them in.
    std::map<std::pair<QString, QString>, Sums> sums;
    while (query.next()) {
        // The first row of a company and status creates their entry, with no titles and both sums
        // at zero.
        Sums& entry =
            sums[{query.value(0).toString().trimmed(), query.value(1).toString().trimmed()}];
        entry.name = query.value(4).toString().trimmed();
        entry.titles.insert(query.value(5).toLongLong());
        (query.value(2).toString().trimmed() == u"D" ? entry.expenses : entry.revenues) +=
            query.value(3).toLongLong();
    }
    Expected expected;
    // The map hands out its keys in order, so the rows need no sorting. The balance is revenue
    // less expense: 2500 against 10000 cents gives -7500, written "-75,00".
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

namespace {

// Takes a column counted from zero and a row counted from one. Column letters have no zero digit,
// hence the rest - 1 at each step: column 0 gives A, column 25 gives Z, and column 26 gives A
// twice, AA.
QString cellReference(qsizetype column, qint64 row)
{
    QString letters;
    for (qsizetype rest = column + 1; rest > 0; rest = (rest - 1) / 26)
        letters.prepend(QChar(u'A' + static_cast<char16_t>((rest - 1) % 26)));
    return letters + QString::number(row);
}

// A number cell in the form the CSV writes its column in.
QString csvFormOf(const qrtest::XlsxCell& cell, qr::FieldFormat format)
{
    // A text cell is taken as it is. That covers a date too old for the day count, which stands in
    // the sheet already written out.
    if (cell.type != u"n")
        return cell.value;
    const double value = cell.value.toDouble();
    switch (format) {
    case qr::FieldFormat::Money:
        return csvMoney(qRound64(value * 100.0));
    case qr::FieldFormat::Integer:
        return QString::number(qRound64(value));
    case qr::FieldFormat::Date:
        // The inverse of the spreadsheet's day count: 45296 days after 30 December 1899 is
        // 05/01/2024.
        return QDate(1899, 12, 30).addDays(qRound64(value)).toString(QStringLiteral("dd/MM/yyyy"));
    case qr::FieldFormat::Text:
    case qr::FieldFormat::Codes:
        break;
    }
    return cell.value;
}

// Money becomes cents, 12.5 as 1250, and other numbers are rounded to whole ones, so totals
// compare as integers with the expected ones.
qint64 unitsOf(const qrtest::XlsxCell& cell, qr::FieldFormat format)
{
    const double value = cell.value.toDouble();
    return qRound64(format == qr::FieldFormat::Money ? value * 100.0 : value);
}

// Writes what unitsOf() gave back in the page's form: 125000 is "1.250,00" as money, and 1250 is
// "1.250" as a count.
QString pageFormOf(qint64 units, qr::FieldFormat format)
{
    return format == qr::FieldFormat::Money
               ? pageMoney(units)
               : QLocale(QLocale::Portuguese, QLocale::Brazil).toString(units);
}

// Reads one sheet from top to bottom and appends to the content it was given. It keeps references
// to the sheet, the report and the content, so all three must outlive it.
class SheetReader {
public:
    SheetReader(const qrtest::XlsxSheet& sheet, const qr::ReportDefinition& report,
                SheetContent& content)
        : sheet_(sheet), report_(report), content_(content),
          groupCells_(qr::GroupColumns(report).size())
    {
        // Both lists are indexed by sheet column: the groups' cells come first, as text and
        // without a field name, and the report's columns follow. With two group cells, the first
        // column of the report is at index 2.
        formats_.fill(qr::FieldFormat::Text, groupCells_);
        fields_.fill(QString(), groupCells_);
        for (const qr::ReportColumn& column : report.columns) {
            formats_ << column.format;
            fields_ << column.field;
        }
    }

    void read()
    {
        checkPage();
        // Row 1 is the title, and the number of filter lines under it varies, so the labels are
        // searched for from row 2 on.
        qint64 heading = 2;
        while (heading <= sheet_.lastRow && !isHeading(heading))
            ++heading;
        // Without the labels there is no telling where the data begins, so the sheet is reported
        // and the rest of it is not read.
        if (heading > sheet_.lastRow) {
            content_.faults << sheet_.name + QStringLiteral(": sem os rótulos das colunas");
            return;
        }
        qint64 row = heading + 1;
        for (; row <= sheet_.lastRow && !isBlank(row); ++row)
            dataRow(row);
        if (row > heading + 1) {
            // With the labels in row 4, four columns and data down to row 7, the filter must be
            // A4:D7. The row that says there are no records counts here too.
            const QString filter =
                cellReference(0, heading) + u':' + cellReference(formats_.size() - 1, row - 1);
            if (sheet_.autoFilter != filter)
                content_.faults << QStringLiteral("%1: o filtro é %2, não %3")
                                       .arg(sheet_.name, sheet_.autoFilter, filter);
        }
        for (; row <= sheet_.lastRow; ++row) {
            if (!isBlank(row))
                totalRow(row);
        }
    }

private:
    void checkPage()
    {
        // Paper size 9 is A4, and a height of 0 pages means as many as it takes. For the repeated
        // title rows it is enough that some are set.
        const qrtest::XlsxPageSetup& page = sheet_.page;
        if (page.orientation != u"landscape" || page.paperSize != 9 || !page.fitToPage ||
            page.fitToWidth != 1 || page.fitToHeight != 0 ||
            page.footer != QStringLiteral("&CPágina &P de &N") || page.printTitles.isEmpty())
            content_.faults << sheet_.name + QStringLiteral(": a página não é A4 deitada, uma "
                                                            "de largura, com títulos e rodapé");
    }

    // Gives null for an absent cell, which callers take as an empty one. The pointer leads into
    // the sheet's own map and stays good as long as the sheet does.
    const qrtest::XlsxCell* cell(qsizetype column, qint64 row) const
    {
        const auto found = sheet_.cells.constFind(cellReference(column, row));
        return found == sheet_.cells.cend() ? nullptr : &*found;
    }

    bool isBlank(qint64 row) const
    {
        for (qsizetype column = 0; column < formats_.size(); ++column) {
            if (cell(column, row))
                return false;
        }
        return true;
    }

    bool isHeading(qint64 row) const
    {
        // The last column is the one compared, because the title and the filter lines stand in
        // column A. The report must have at least one column.
        const qrtest::XlsxCell* last = cell(formats_.size() - 1, row);
        return last && last->value == report_.columns.last().label;
    }

    void dataRow(qint64 row)
    {
        const qrtest::XlsxCell* first = cell(0, row);
        // The message is not a record, so a report without any gives no rows, just as the direct
        // query does.
        if (first && first->value == u"Nenhum registro encontrado.")
            return;
        QStringList texts;
        for (qsizetype column = 0; column < formats_.size(); ++column) {
            const qrtest::XlsxCell* value = cell(column, row);
            // An absent cell still adds an empty text, so the fields after it keep their places in
            // the row.
            texts << (value ? csvFormOf(*value, formats_[column]) : QString());
        }
        content_.rows << texts.join(u';');
    }

    // A subtotal row names its group in its groups' cells ("0100", "Administração") beside
    // "Subtotal Centro de Custo"; read as the page prints it: "Subtotal Centro de Custo: 0100 -
    // Administração" and the sums.
    void totalRow(qint64 row)
    {
        QString code;
        QString name;
        qsizetype deepest = -1;
        const QList<qr::GroupColumns::Cell> groupCells = qr::GroupColumns(report_).cells();
        for (qsizetype column = 0; column < groupCells_; ++column) {
            const qrtest::XlsxCell* value = cell(column, row);
            // Cells of outer groups may be filled in as well, but the subtotal belongs to the
            // innermost one that is. A deeper level clears the code and name taken so far, so that
            // the code of one group is not paired with the name of another.
            if (!value || groupCells[column].level < deepest)
                continue;
            if (groupCells[column].level > deepest) {
                deepest = groupCells[column].level;
                code.clear();
                name.clear();
            }
            (groupCells[column].code ? code : name) = value->value;
        }
        QString label;
        QStringList sums;
        const bool grand = textAfterGroups(row) == u"Total geral";
        for (qsizetype column = groupCells_; column < formats_.size(); ++column) {
            const qrtest::XlsxCell* value = cell(column, row);
            if (!value)
                continue;
            if (value->type != u"n") {
                label = value->value;
                continue;
            }
            const qint64 units = unitsOf(*value, formats_[column]);
            // The grand total is kept by field name and in whole units, for comparison with the
            // expected totals. Subtotals are kept as printed text.
            if (grand)
                content_.totals[fields_[column]] = units;
            sums << pageFormOf(units, formats_[column]);
        }
        if (grand)
            return;
        // When no group cell is filled, the label already holds the group's name and stays as it
        // is.
        if (deepest >= 0)
            label += QStringLiteral(": %1 - %2").arg(code, name);
        content_.subtotals << (QStringList{label} + sums).join(u' ');
    }

    // The label is the first text after the groups' cells. It is looked for separately because the
    // loop over the sums has to know beforehand whether the row is the grand total.
    QString textAfterGroups(qint64 row) const
    {
        for (qsizetype column = groupCells_; column < formats_.size(); ++column) {
            const qrtest::XlsxCell* value = cell(column, row);
            if (value && value->type != u"n")
                return value->value;
        }
        return {};
    }

    const qrtest::XlsxSheet& sheet_;
    const qr::ReportDefinition& report_;
    SheetContent& content_;
    qsizetype groupCells_;
    QList<qr::FieldFormat> formats_; // by sheet column
    QStringList fields_;
};

} // namespace

// The sheets are read in order into one content, so a report that goes on over several gives one
// run of rows. A file that cannot be read leaves only the reader's error among the faults.
SheetContent xlsxContent(const QString& path, const qr::ReportDefinition& report)
{
    SheetContent content;
    QString error;
    const QList<qrtest::XlsxSheet> sheets = qrtest::readXlsx(path, &error);
    if (sheets.isEmpty())
        content.faults << error;
    for (const qrtest::XlsxSheet& sheet : sheets)
        SheetReader(sheet, report, content).read();
    return content;
}

// Turns a row of the CSV into the text the page prints: the groups' cells in front are left out,
// empty fields are passed over, and the rest is joined by blanks. It splits at every semicolon, so
// the texts may not contain one.
QString pageRow(const QString& csvRow, const qr::ReportDefinition& report)
{
    const QStringList cells = csvRow.split(u';');
    const qsizetype groupCells = qr::GroupColumns(report).size();
    QStringList printed;
    for (qsizetype column = 0; column < report.columns.size(); ++column) {
        const QString cell = cells.value(groupCells + column);
        if (cell.isEmpty())
            continue;
        if (report.columns[column].format == qr::FieldFormat::Money) {
            // The sign is set aside first, because "-0" read as a number loses it: "-0,50" gives 0
            // and 50, then 50 cents, then -50. The sum also relies on exactly two decimals, as
            // csvMoney() writes them.
            const bool negative = cell.startsWith(u'-');
            const QStringList parts = cell.mid(negative ? 1 : 0).split(u',');
            const qint64 cents = parts.value(0).toLongLong() * 100 + parts.value(1).toLongLong();
            printed << pageMoney(negative ? -cents : cents);
        } else if (report.columns[column].format == qr::FieldFormat::Integer) {
            printed << QLocale(QLocale::Portuguese, QLocale::Brazil).toString(cell.toLongLong());
        } else {
            printed << cell;
        }
    }
    return printed.join(u' ');
}

// The Brazilian form with thousands separated: -123456 cents gives "-1.234,56".
QString pageMoney(qint64 cents)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil)
        .toString(static_cast<double>(cents) / 100.0, 'f', 2);
}

// Without thousands separators and in integers throughout. The sign is written separately, since
// -50 / 100 is 0 and would drop it: -50 gives "-0,50". The cents are padded to two digits, so 5
// gives "0,05".
QString csvMoney(qint64 cents)
{
    const qint64 whole = qAbs(cents);
    return QStringLiteral("%1%2,%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString())
        .arg(whole / 100)
        .arg(whole % 100, 2, 10, QLatin1Char('0'));
}

} // namespace reportstest
