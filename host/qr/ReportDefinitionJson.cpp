/*
 * Turns the JSON tree of a report code into a ReportCatalog and back, with no state kept between
 * calls. Reading goes from the root to the reports and then to their parts, and each JSON object
 * passes through an ObjectReader, which refuses unknown keys and prefixes faults with the object's
 * place. The order matters: columns come before groups, and queries and groups before the chart
 * and the drill, since later parts are checked against those already read. Drills are checked
 * across reports once the whole list is there. Writing walks the catalog with the same name tables
 * that reading uses.
 */
#include "qr/ReportDefinitionJson.h"

#include "qr/ReportError.h"

#include "db/SqlPlaceholders.h"

#include <QJsonArray>
#include <QSet>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <tuple>
#include <utility>

namespace qr {

namespace {

// The widest column a page of any size could hold.
constexpr double kMaxWidthMm = 1000.0;

// Pairs the spelling used in JSON with its enum value, and serves both directions: choice() looks
// up by name, nameOf() by value. An initializer_list does not own its entries, so the tables are
// constants initialised directly from braces at namespace scope, where the entries live as long as
// the table.
template <typename Enum> using NameTable = std::initializer_list<std::pair<const char*, Enum>>;

// The order of the entries is also the order in which choice() lists the accepted names in its
// fault.
const NameTable<FieldFormat> kFormats = {{"text", FieldFormat::Text},
                                         {"integer", FieldFormat::Integer},
                                         {"money", FieldFormat::Money},
                                         {"date", FieldFormat::Date},
                                         {"codes", FieldFormat::Codes}};
const NameTable<ColumnAlignment> kAlignments = {{"left", ColumnAlignment::Left},
                                                {"center", ColumnAlignment::Center},
                                                {"right", ColumnAlignment::Right}};
const NameTable<PageOrientation> kOrientations = {{"portrait", PageOrientation::Portrait},
                                                  {"landscape", PageOrientation::Landscape}};

// A value with no entry in the table gives a null string. It would be written as "" and then
// refused by choice() on reading, so a new enumerator needs its entry here before it can be saved.
template <typename Enum> QString nameOf(const NameTable<Enum>& table, Enum value)
{
    for (const auto& [name, entry] : table) {
        if (entry == value)
            return QString::fromLatin1(name);
    }
    return {};
}

// Forwards to the public rule, so the reader and outside callers share one definition of a name.
bool isPlainName(const QString& text)
{
    return ReportDefinitionJson::isPlainName(text);
}

bool isDialectName(const QString& text)
{
    // The front test shuts out a leading digit or underscore; the range test below then limits the
    // rest to ASCII. So "ab_1" passes, while "1ab", "_ab" and "Ab" do not.
    if (text.isEmpty() || !text.front().isLower())
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
    });
}

// Decides two things: which columns may appear in totals and subtotals, and which are
// right-aligned when the definition gives no alignment.
bool isSummable(FieldFormat format)
{
    return format == FieldFormat::Money || format == FieldFormat::Integer;
}

// Reads one JSON object, naming where it stands in every fault it reports.
class ObjectReader {
public:
    // The list of keys is used during construction and not stored, because its array lasts no
    // longer than the call. Refusing unknown keys means a misspelt optional key is reported
    // instead of quietly falling back to its default.
    ObjectReader(const QJsonValue& value, QString where, std::initializer_list<const char*> keys)
        : where_(std::move(where))
    {
        // where_ is already set by the initialiser list, so fail() can name the place even from
        // inside the constructor.
        if (!value.isObject())
            fail(QStringLiteral("deveria ser um objeto JSON"));
        object_ = value.toObject();
        for (auto it = object_.begin(); it != object_.end(); ++it) {
            if (!allows(keys, it.key()))
                fail(QStringLiteral("a chave \"%1\" não é conhecida").arg(it.key()));
        }
    }

    // Both texts go into one arg() call, which substitutes them in a single pass: a "%2" inside a
    // report title in where_ is printed as it is and not taken for a placeholder.
    [[noreturn]] void fail(const QString& what) const
    {
        throw ReportError(QStringLiteral("%1: %2").arg(where_, what));
    }

    const QString& where() const { return where_; }
    bool has(const char* key) const { return object_.contains(QLatin1String(key)); }
    QJsonValue value(const char* key) const { return object_.value(QLatin1String(key)); }

    // A missing key gives the fallback or, when required, a fault. A JSON null counts as present
    // and is refused as not being a text. An empty string is accepted here, so callers that need
    // content test for it themselves.
    QString text(const char* key, bool required, const QString& fallback = {}) const
    {
        const QJsonValue entry = value(key);
        if (entry.isUndefined()) {
            if (required)
                fail(QStringLiteral("falta a chave \"%1\"").arg(QLatin1String(key)));
            return fallback;
        }
        if (!entry.isString())
            fail(QStringLiteral("\"%1\" deveria ser um texto").arg(QLatin1String(key)));
        return entry.toString();
    }

    // The key is required, so callers with an optional name ask has() first. An empty string is
    // refused too, since it is not a plain name.
    QString name(const char* key) const
    {
        const QString result = text(key, true);
        if (!isPlainName(result))
            fail(QStringLiteral("\"%1\" deveria ser um nome simples (letras, algarismos e \"_\"), "
                                "não \"%2\"")
                     .arg(QLatin1String(key), result));
        return result;
    }

    // The fallback applies to a missing key alone; a key that is present must match a table entry
    // exactly, letter case included. With "Money" the fault lists the accepted spellings. The
    // function may end without a return because fail() does not come back.
    template <typename Enum>
    Enum choice(const char* key, const NameTable<Enum>& table, Enum fallback) const
    {
        if (!has(key))
            return fallback;
        const QString chosen = text(key, true);
        for (const auto& [entryName, entry] : table) {
            if (chosen == QLatin1String(entryName))
                return entry;
        }
        QStringList names;
        for (const auto& entry : table)
            names << QString::fromLatin1(entry.first);
        fail(QStringLiteral("\"%1\" não aceita \"%2\" (use %3)")
                 .arg(QLatin1String(key), chosen, names.join(QStringLiteral(", "))));
    }

    // A missing optional list reads as empty. A missing required one falls through to the same
    // fault as a value of the wrong type, because an undefined value is not an array.
    QJsonArray array(const char* key, bool required) const
    {
        const QJsonValue entry = value(key);
        if (entry.isUndefined() && !required)
            return {};
        if (!entry.isArray())
            fail(QStringLiteral("\"%1\" deveria ser uma lista").arg(QLatin1String(key)));
        return entry.toArray();
    }

    // A missing key gives an empty list. The order of the definition is kept, and one entry that
    // is not a plain name refuses the whole list.
    QStringList names(const char* key) const
    {
        QStringList result;
        for (const QJsonValue& entry : array(key, false)) {
            if (!entry.isString() || !isPlainName(entry.toString()))
                fail(QStringLiteral("\"%1\" deveria ser uma lista de nomes de campos")
                         .arg(QLatin1String(key)));
            result << entry.toString();
        }
        return result;
    }

private:
    // The comparison is case-sensitive, so "Title" is an unknown key where "title" is allowed.
    static bool allows(std::initializer_list<const char*> keys, const QString& key)
    {
        for (const char* allowed : keys) {
            if (key == QLatin1String(allowed))
                return true;
        }
        return false;
    }

    QString where_;
    QJsonObject object_;
};

// Accepts the SQL as one text or as a list of lines, the two forms queryText() writes. ["SELECT
// A", "FROM T"] becomes "SELECT A\nFROM T". The reader is that of the report, so a fault names the
// report and the dialect.
QString readQueryText(const ObjectReader& reader, const QString& dialect, const QJsonValue& value)
{
    QString sql;
    if (value.isString()) {
        sql = value.toString();
    } else if (value.isArray()) {
        QStringList lines;
        for (const QJsonValue& line : value.toArray()) {
            if (!line.isString())
                reader.fail(QStringLiteral("as linhas da consulta \"%1\" deveriam ser textos")
                                .arg(dialect));
            lines << line.toString();
        }
        sql = lines.join(QLatin1Char('\n'));
    } else {
        reader.fail(QStringLiteral("a consulta \"%1\" deveria ser um texto ou uma lista de linhas")
                        .arg(dialect));
    }
    // An empty list of lines joins to an empty text and is caught here as well. Trimming is for
    // the test alone; the query is returned with its own spacing.
    if (sql.trimmed().isEmpty())
        reader.fail(QStringLiteral("a consulta \"%1\" está vazia").arg(dialect));
    return sql;
}

// The parameter names a query declares, in upper case.
QSet<QString> parametersOf(const QString& sql)
{
    QSet<QString> names;
    // Upper case makes the later comparisons ignore letter case, and the set counts a parameter
    // used several times once.
    for (const db::SqlPlaceholder& placeholder : db::FindPlaceholders(sql))
        names.insert(placeholder.name.toUpper());
    return names;
}

// Every dialect's query takes the same parameters: a dialect whose query leaves one out would
// print the filter in its heading and ignore it in its rows.
void checkSameParameters(const ObjectReader& report, const QMap<QString, QString>& queries)
{
    if (queries.size() < 2)
        return;
    // The map is sorted, so the reference is the dialect whose name comes first. Comparing the
    // others with it is enough: sets equal to the same set are equal to one another.
    const QString first = queries.firstKey();
    const QSet<QString> expected = parametersOf(queries.first());
    for (auto it = std::next(queries.begin()); it != queries.end(); ++it) {
        const QSet<QString> declared = parametersOf(it.value());
        // Looks at the difference in both directions, as the dialect lacking names, the one
        // holding them and the names. With {A, B} in the first query and {A, C} in the other, the
        // fault says that the other lacks B; C is not reached, because fail() throws.
        for (const auto& [lacking, holding, name] :
             {std::tuple(it.key(), first, expected - declared),
              std::tuple(first, it.key(), declared - expected)}) {
            if (name.isEmpty())
                continue;
            QStringList names = name.values();
            // A QSet has no fixed order, so the names are sorted to give the same message on each
            // run.
            names.sort();
            report.fail(QStringLiteral("a consulta \"%1\" não usa %2, que a consulta \"%3\" usa")
                            .arg(lacking, names.join(QStringLiteral(", ")), holding));
        }
    }
}

// Returns at least one query, and all of them with the same parameters. readDrill() and
// checkDrill() rely on both when they take queries.first() to stand for the report.
QMap<QString, QString> readQueries(const ObjectReader& report)
{
    const QJsonValue value = report.value("query");
    if (value.isUndefined())
        report.fail(QStringLiteral("falta a chave \"query\""));
    if (!value.isObject() || value.toObject().isEmpty())
        report.fail(QStringLiteral("\"query\" deveria dar ao menos uma consulta por dialeto"));
    QMap<QString, QString> queries;
    const QJsonObject byDialect = value.toObject();
    for (auto it = byDialect.begin(); it != byDialect.end(); ++it) {
        if (!isDialectName(it.key()))
            report.fail(QStringLiteral("\"%1\" não é um nome de dialeto (minúsculas e algarismos)")
                            .arg(it.key()));
        queries.insert(it.key(), readQueryText(report, it.key(), it.value()));
    }
    checkSameParameters(report, queries);
    return queries;
}

// The format is read before the alignment because the default alignment follows from it: a "money"
// column without "align" goes to the right, a "date" column to the left. A missing label falls
// back to the field name.
ReportColumn readColumn(const QJsonValue& value, const QString& where)
{
    const ObjectReader reader(value, where, {"field", "label", "width", "align", "format"});
    ReportColumn column;
    column.field = reader.name("field");
    column.label = reader.text("label", false, column.field);
    // Without the key the column keeps the width ReportColumn starts with. A width that is given
    // must be above 0 and at most 1000 mm, both checked before the value is stored.
    if (reader.has("width")) {
        const QJsonValue width = reader.value("width");
        if (!width.isDouble() || width.toDouble() <= 0.0 || width.toDouble() > kMaxWidthMm)
            reader.fail(QStringLiteral("\"width\" deveria ser uma largura em mm maior que 0 e "
                                       "de até %1")
                            .arg(kMaxWidthMm));
        column.widthMm = width.toDouble();
    }
    column.format = reader.choice("format", kFormats, FieldFormat::Text);
    const ColumnAlignment natural =
        isSummable(column.format) ? ColumnAlignment::Right : ColumnAlignment::Left;
    column.alignment = reader.choice("align", kAlignments, natural);
    return column;
}

// Shared by the report's totals and the groups' subtotals. The report's columns must already be
// read, or each field would be refused as unknown.
void checkSummed(const ObjectReader& reader, const ReportDefinition& report,
                 const QStringList& fields)
{
    for (const QString& field : fields) {
        const qsizetype index = report.columnIndex(field);
        // This test must come before the next one, which uses the index on the column list.
        if (index < 0)
            reader.fail(QStringLiteral("\"%1\" não é uma coluna do relatório").arg(field));
        if (!isSummable(report.columns[index].format))
            reader.fail(
                QStringLiteral("a coluna \"%1\" não é de valor nem de inteiro e não se soma")
                    .arg(field));
    }
}

// Takes the report as read so far; its columns must be in place, for the default format and for
// the check of the subtotals.
ReportGroup readGroup(const QJsonValue& value, const QString& where, const ReportDefinition& report)
{
    const ObjectReader reader(value, where, {"field", "key", "label", "format", "subtotals"});
    ReportGroup group;
    group.field = reader.name("field");
    // An absent key leaves group.key empty, which writeReport() takes as the sign to leave it out
    // again.
    if (reader.has("key"))
        group.key = reader.name("key");
    group.label = reader.text("label", false, group.field);
    // The group's field need not be one of the columns. When it is, the group takes the column's
    // format by default, so a date reads the same in both; otherwise the default is text.
    const qsizetype column = report.columnIndex(group.field);
    const FieldFormat natural = column >= 0 ? report.columns[column].format : FieldFormat::Text;
    group.format = reader.choice("format", kFormats, natural);
    group.subtotals = reader.names("subtotals");
    checkSummed(reader, report, group.subtotals);
    return group;
}

// Needs the report's groups already read: the category must lead to a group, and the values must
// be among that group's subtotals, since those are the sums kept for it.
ReportChart readChart(const QJsonValue& value, const QString& where, const ReportDefinition& report)
{
    const ObjectReader reader(value, where, {"category", "values", "title"});
    ReportChart chart;
    chart.category = reader.name("category");
    chart.values = reader.names("values");
    chart.title = reader.text("title", false).trimmed();
    if (chart.values.isEmpty())
        reader.fail(QStringLiteral("\"values\" deveria ter ao menos uma coluna"));
    if (chart.values.size() > ReportChart::kMaxValues)
        reader.fail(
            QStringLiteral("\"values\" aceita até %1 colunas").arg(ReportChart::kMaxValues));
    // The chart goes into a copy of the report so that chartGroup() itself resolves the category,
    // and the check follows the same rule as later use. The copy is dropped; the caller stores the
    // chart that is returned.
    ReportDefinition charted = report;
    charted.chart = chart;
    const qsizetype level = charted.chartGroup();
    if (level < 0)
        reader.fail(QStringLiteral("\"%1\" não é o campo nem a chave de um grupo do relatório")
                        .arg(chart.category));
    const QStringList& subtotals = report.groups[level].subtotals;
    for (const QString& field : chart.values) {
        // Field names are compared without regard to letter case, so a value "valor" is found in a
        // subtotal "VALOR".
        const bool summed = std::any_of(subtotals.begin(), subtotals.end(), [&](const QString& s) {
            return s.compare(field, Qt::CaseInsensitive) == 0;
        });
        if (!summed)
            reader.fail(QStringLiteral("\"%1\" não é um subtotal do grupo \"%2\"")
                            .arg(field, chart.category));
    }
    return chart;
}

// Checks what this report alone can answer: the group and its own query's parameter. Whether the
// target report exists and what it takes is left to checkDrill(), because the target may stand
// later in the list.
ReportDrill readDrill(const QJsonValue& value, const QString& where, const ReportDefinition& report)
{
    const ObjectReader reader(value, where, {"group", "report", "parameter"});
    ReportDrill drill;
    drill.group = reader.name("group");
    drill.report = reader.text("report", true).trimmed();
    drill.parameter = reader.name("parameter");
    if (report.groupLevel(drill.group) < 0)
        reader.fail(QStringLiteral("\"%1\" não é o campo nem a chave de um grupo do relatório")
                        .arg(drill.group));
    if (drill.report.isEmpty())
        reader.fail(QStringLiteral("\"report\" deveria dar o título do relatório detalhado"));
    // One query is enough here, because checkSameParameters() has already made sure that the other
    // dialects take the same names.
    if (!parametersOf(report.queries.first()).contains(drill.parameter.toUpper()))
        reader.fail(
            QStringLiteral("a consulta do relatório não usa o parâmetro %1").arg(drill.parameter));
    return drill;
}

// A drill's report is another of the file, and takes no parameter the summary has not got, so
// every value of its filter comes from the summary's.
void checkDrill(const ReportCatalog& catalog, const ReportDefinition& report)
{
    const ReportDrill& drill = report.drill;
    // No ObjectReader is left at this point, so the place is put together here in the form
    // readReport() uses for the drill.
    const QString where = QStringLiteral("relatório \"%1\", detalhe").arg(report.title);
    const ReportDefinition* target = catalog.find(drill.report);
    // The report comes from the catalog's own list, so equal addresses mean that the drill names
    // the report it belongs to.
    if (!target || target == &report)
        throw ReportError(QStringLiteral("%1: \"%2\" não é o título de outro relatório do arquivo")
                              .arg(where, drill.report));
    const QSet<QString> taken = parametersOf(target->queries.first());
    if (!taken.contains(drill.parameter.toUpper()))
        throw ReportError(QStringLiteral("%1: a consulta de \"%2\" não usa o parâmetro %3")
                              .arg(where, target->title, drill.parameter));
    // What the target takes and this report lacks. If the target uses {LOJA, MES} and the summary
    // {MES}, the fault names LOJA. The drill's own parameter cannot show up here, because
    // readDrill() found it in the summary's query.
    QStringList missing = (taken - parametersOf(report.queries.first())).values();
    if (missing.isEmpty())
        return;
    missing.sort();
    throw ReportError(
        QStringLiteral("%1: a consulta de \"%2\" usa %3, que este relatório não recebe")
            .arg(where, target->title, missing.join(QStringLiteral(", "))));
}

// The words printed for some values: {"B": "Baixadas", ...}.
QMap<QString, QString> readValueTexts(const ObjectReader& reader)
{
    QMap<QString, QString> texts;
    if (!reader.has("values"))
        return texts;
    const QJsonValue value = reader.value("values");
    if (!value.isObject())
        reader.fail(QStringLiteral("\"values\" deveria ser um objeto de valores e textos"));
    const QJsonObject object = value.toObject();
    // The keys are data values, not field names, so they are not held to the plain name rule; just
    // the texts are checked for their type.
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString())
            reader.fail(
                QStringLiteral("o texto do valor \"%1\" deveria ser um texto").arg(it.key()));
        texts.insert(it.key(), it.value().toString());
    }
    return texts;
}

FilterItem readFilterItem(const QJsonValue& value, const QString& where)
{
    const ObjectReader reader(value, where,
                              {"parameter", "label", "format", "all", "appliesWith", "values"});
    FilterItem item;
    item.parameter = reader.name("parameter");
    item.label = reader.text("label", false, item.parameter);
    item.format = reader.choice("format", kFormats, FieldFormat::Text);
    item.allText = reader.text("all", false);
    // Tested first because name() treats a missing key as a fault; without it the item keeps an
    // empty appliesWith.
    if (reader.has("appliesWith"))
        item.appliesWith = reader.name("appliesWith");
    item.valueTexts = readValueTexts(reader);
    return item;
}

// The number counts from 1 and places faults until a title is known. The parts are read in the
// order they depend on one another: groups look up columns, the chart looks up groups, and the
// drill looks up groups and queries.
ReportDefinition readReport(const QJsonValue& value, qsizetype number)
{
    const ObjectReader reader(value, QStringLiteral("relatório %1").arg(number),
                              {"title", "orientation", "query", "filter", "columns", "groups",
                               "totals", "chart", "drill"});
    ReportDefinition report;
    // Trimmed here as readDrill() trims the title it refers to, so spaces around either one do not
    // keep them from matching.
    report.title = reader.text("title", true).trimmed();
    if (report.title.isEmpty())
        reader.fail(QStringLiteral("o título está vazio"));
    // The parts below are placed by title, which is easier to find in the file than a number.
    // Faults raised through this function's own reader still carry the number.
    const QString where = QStringLiteral("relatório \"%1\"").arg(report.title);
    report.orientation = reader.choice("orientation", kOrientations, PageOrientation::Portrait);
    report.queries = readQueries(reader);

    const QJsonArray filter = reader.array("filter", false);
    for (qsizetype i = 0; i < filter.size(); ++i)
        report.filter << readFilterItem(filter[i],
                                        QStringLiteral("%1, filtro %2").arg(where).arg(i + 1));

    const QJsonArray columns = reader.array("columns", true);
    if (columns.isEmpty())
        reader.fail(QStringLiteral("\"columns\" deveria ter ao menos uma coluna"));
    for (qsizetype i = 0; i < columns.size(); ++i)
        report.columns << readColumn(columns[i],
                                     QStringLiteral("%1, coluna %2").arg(where).arg(i + 1));

    // The report is passed while still being filled: each group sees all the columns, and the
    // groups before it.
    const QJsonArray groups = reader.array("groups", false);
    for (qsizetype i = 0; i < groups.size(); ++i)
        report.groups << readGroup(groups[i], QStringLiteral("%1, grupo %2").arg(where).arg(i + 1),
                                   report);

    report.totals = reader.names("totals");
    checkSummed(reader, report, report.totals);
    // The chart and the drill are read after the groups because both must name one. When the key
    // is missing the member stays as constructed, and writeReport() leaves it out if it counts as
    // empty.
    if (reader.has("chart"))
        report.chart =
            readChart(reader.value("chart"), QStringLiteral("%1, gráfico").arg(where), report);
    if (reader.has("drill"))
        report.drill =
            readDrill(reader.value("drill"), QStringLiteral("%1, detalhe").arg(where), report);
    return report;
}

// The reverse of readQueryText(). A query of one line stays a text; "A\nB" becomes ["A", "B"]. A
// final line break gives an empty last element, so joining the lines restores the query exactly.
QJsonValue queryText(const QString& sql)
{
    if (!sql.contains(QLatin1Char('\n')))
        return sql;
    return QJsonArray::fromStringList(sql.split(QLatin1Char('\n')));
}

QJsonObject writeChart(const ReportChart& chart)
{
    QJsonObject entry{{"category", chart.category},
                      {"values", QJsonArray::fromStringList(chart.values)}};
    // Left out when empty, which reads back as the same empty title.
    if (!chart.title.isEmpty())
        entry.insert(QStringLiteral("title"), chart.title);
    return entry;
}

// Writes labels, formats and alignments even where they equal the defaults, so the result does not
// depend on how reading derives them. Parts that may be unset are left out instead.
QJsonObject writeReport(const ReportDefinition& report)
{
    QJsonObject queries;
    for (auto it = report.queries.begin(); it != report.queries.end(); ++it)
        queries.insert(it.key(), queryText(it.value()));

    QJsonArray filter;
    for (const FilterItem& item : report.filter) {
        QJsonObject entry{{"parameter", item.parameter},
                          {"label", item.label},
                          {"format", nameOf(kFormats, item.format)}};
        if (!item.allText.isEmpty())
            entry.insert(QStringLiteral("all"), item.allText);
        // An empty text must not be written here: reading would refuse it, because a name that is
        // present has to be a plain name. The same holds for a group's "key" below.
        if (!item.appliesWith.isEmpty())
            entry.insert(QStringLiteral("appliesWith"), item.appliesWith);
        if (!item.valueTexts.isEmpty()) {
            QJsonObject texts;
            for (auto it = item.valueTexts.begin(); it != item.valueTexts.end(); ++it)
                texts.insert(it.key(), it.value());
            entry.insert(QStringLiteral("values"), texts);
        }
        filter.append(entry);
    }
    QJsonArray columns;
    for (const ReportColumn& column : report.columns) {
        columns.append(QJsonObject{{"field", column.field},
                                   {"label", column.label},
                                   {"width", column.widthMm},
                                   {"align", nameOf(kAlignments, column.alignment)},
                                   {"format", nameOf(kFormats, column.format)}});
    }
    QJsonArray groups;
    for (const ReportGroup& group : report.groups) {
        QJsonObject entry{{"field", group.field},
                          {"label", group.label},
                          {"format", nameOf(kFormats, group.format)},
                          {"subtotals", QJsonArray::fromStringList(group.subtotals)}};
        if (!group.key.isEmpty())
            entry.insert(QStringLiteral("key"), group.key);
        groups.append(entry);
    }
    QJsonObject written{{"title", report.title},
                        {"orientation", nameOf(kOrientations, report.orientation)},
                        {"query", queries},
                        {"filter", filter},
                        {"columns", columns},
                        {"groups", groups},
                        {"totals", QJsonArray::fromStringList(report.totals)}};
    if (!report.chart.isEmpty())
        written.insert(QStringLiteral("chart"), writeChart(report.chart));
    if (!report.drill.isEmpty())
        written.insert(QStringLiteral("drill"), QJsonObject{{"group", report.drill.group},
                                                            {"report", report.drill.report},
                                                            {"parameter", report.drill.parameter}});
    return written;
}

} // namespace

// The ranges are spelt out because QChar's letter test would also let accented letters through.
// "VALOR_1" passes; "1VALOR", "Preço", "A-B" and the empty text do not.
bool ReportDefinitionJson::isPlainName(const QString& text)
{
    if (text.isEmpty() || text.front().isDigit())
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
               c == u'_';
    });
}

// Throws at the first fault, so a catalog that is returned has passed the checks of all its
// reports. An empty list of reports is accepted; a missing one is not.
ReportCatalog ReportDefinitionJson::read(const QJsonObject& root)
{
    const ObjectReader reader(root, QStringLiteral("raiz"), {"format", "code", "reports"});
    if (reader.has("format") && !reader.value("format").isDouble())
        reader.fail(QStringLiteral("\"format\" deveria ser um número"));
    // The version may be missing, but if given it must match. A number that is not whole, such as
    // 1.5, makes toInt() return -1 and so is refused too.
    if (reader.has("format") && reader.value("format").toInt(-1) != kFormatVersion)
        reader.fail(QStringLiteral("a versão de formato %1 não é suportada (esperada %2)")
                        .arg(reader.value("format").toVariant().toString())
                        .arg(kFormatVersion));
    ReportCatalog catalog;
    catalog.code = reader.text("code", true);
    if (!ReportCatalog::isValidCode(catalog.code))
        reader.fail(QStringLiteral("\"%1\" não é um código de relatório válido").arg(catalog.code));
    const QJsonArray reports = reader.array("reports", true);
    for (qsizetype i = 0; i < reports.size(); ++i) {
        ReportDefinition report = readReport(reports[i], i + 1);
        // Checked before the report is added, or it would find itself. Titles have to be unique
        // because a drill names its target by title.
        if (catalog.find(report.title))
            reader.fail(QStringLiteral("o título \"%1\" aparece em mais de um relatório")
                            .arg(report.title));
        catalog.reports << std::move(report);
    }
    // A second pass, since a drill may point to a report further down the list. Nothing is added
    // any more, so the addresses that checkDrill() compares stay valid.
    for (const ReportDefinition& report : catalog.reports) {
        if (!report.drill.isEmpty())
            checkDrill(catalog, report);
    }
    return catalog;
}

// Writes the format version too, so read() can tell a layout it does not support. Reports keep
// their order in the catalog.
QJsonObject ReportDefinitionJson::write(const ReportCatalog& catalog)
{
    QJsonArray reports;
    for (const ReportDefinition& report : catalog.reports)
        reports.append(writeReport(report));
    return QJsonObject{{"format", kFormatVersion}, {"code", catalog.code}, {"reports", reports}};
}

} // namespace qr
