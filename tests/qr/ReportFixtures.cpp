/*
 * Builds the report that the tests share, together with rows and parameters that fit it. The names
 * tie the pieces together: the query's placeholders are the parameters of januaryParams(), and the
 * columns, group and totals refer to fields of its SELECT list. A change to one of them has to be
 * carried through to the others.
 */
#include "ReportFixtures.h"

#include "rtl/TDateTime.h"

#include <QDate>

namespace qrtest {

// The query sorts by company first, so the rows of one group arrive together, and by ID last, so
// equal due dates keep a fixed order. A value bound such as "1.234,56" loses its points and swaps
// its comma, becoming 1234.56.
qr::ReportDefinition expensesByCompany()
{
    using qr::ColumnAlignment;
    using qr::FieldFormat;
    qr::ReportDefinition report;
    report.title = QStringLiteral("Despesas por empresa");
    // The value range converts the edits' pt-BR texts the way docs/report-definitions.md says.
    report.queries.insert(
        QStringLiteral("sqlite"),
        QStringLiteral("SELECT VLLIQUIDO, CDEMPRESA, DTVENC, HISTORICO FROM DESPESA\n"
                       "WHERE date(DTVENC) BETWEEN date(:DATVENIN) AND date(:DATVENFIN)\n"
                       "  AND (:STATUS = 'T' OR STATUS = :STATUS)\n"
                       "  AND instr(:CDEMPRESA, '_' || CDEMPRESA || '_') > 0\n"
                       "  AND (:TVALOR = 'T' OR VLLIQUIDO BETWEEN\n"
                       "       CAST(REPLACE(REPLACE(:VALORINI, '.', ''), ',', '.') AS REAL) AND\n"
                       "       CAST(REPLACE(REPLACE(:VALORFIM, '.', ''), ',', '.') AS REAL))\n"
                       "ORDER BY CDEMPRESA, DTVENC, ID"));
    // The value range has no entry here, although the query filters by it.
    report.filter = {{"DATVENIN", "Vencimento de", FieldFormat::Date, {}},
                     {"DATVENFIN", "até", FieldFormat::Date, {}},
                     {"CDEMPRESA", "Empresas", FieldFormat::Codes, "Todas"},
                     {"STATUS", "Status", FieldFormat::Text, "Todos"}};
    report.columns = {
        {"CDEMPRESA", "Empresa", 20, ColumnAlignment::Left, FieldFormat::Text},
        {"DTVENC", "Vencimento", 25, ColumnAlignment::Left, FieldFormat::Date},
        {"HISTORICO", "Histórico", 80, ColumnAlignment::Left, FieldFormat::Text},
        {"VLLIQUIDO", "Valor líquido", 35, ColumnAlignment::Right, FieldFormat::Money},
    };
    report.groups = {{"CDEMPRESA", "Empresa", FieldFormat::Text, {"VLLIQUIDO"}}};
    report.totals = {"VLLIQUIDO"};
    return report;
}

QStringList expenseFields()
{
    // This must follow the SELECT list of expensesByCompany(), and expenseRow() must follow this.
    return {"VLLIQUIDO", "CDEMPRESA", "DTVENC", "HISTORICO"};
}

QVariantList expenseRow(const QString& company, const QDate& due, const QString& description,
                        const QVariant& value)
{
    // The value goes first although it is the last argument, to match the result order.
    return {value, company, due, description};
}

db::TParams januaryParams()
{
    db::TParams params;
    addParam(params, "DATVENIN").SetAsDateTime(rtl::TDateTime::fromDate(QDate(2024, 1, 1)));
    addParam(params, "DATVENFIN").SetAsDateTime(rtl::TDateTime::fromDate(QDate(2024, 1, 31)));
    // Each code stands between underscores: the query looks for '_02_' in this text, so company 02
    // is found at position 5 and company 03 gives 0 and is left out.
    addParam(params, "CDEMPRESA").SetAsString(rtl::AnsiString("_01__02_"));
    addParam(params, "STATUS").SetAsString(rtl::AnsiString("T"));
    // "T" switches the value range off in the query, so the two zero bounds below exclude no row;
    // they are there because the query still names them.
    addParam(params, "TVALOR").SetAsString(rtl::AnsiString("T"));
    addParam(params, "VALORINI").SetAsString(rtl::AnsiString("0"));
    addParam(params, "VALORFIM").SetAsString(rtl::AnsiString("0"));
    return params;
}

db::TParam& addParam(db::TParams& params, const char* name)
{
    return params.CreateParam(db::ftUnknown, rtl::AnsiString(name), db::ptInput);
}

} // namespace qrtest
