#include "ReportFixtures.h"

#include <QDate>

namespace qrtest {

qr::ReportDefinition expensesByCompany()
{
    using qr::ColumnAlignment;
    using qr::FieldFormat;
    qr::ReportDefinition report;
    report.title = QStringLiteral("Despesas por empresa");
    report.queries.insert(QStringLiteral("sqlite"),
                          QStringLiteral("SELECT VLLIQUIDO, CDEMPRESA, DTVENC, HISTORICO FROM "
                                         "DESPESA WHERE DTVENC BETWEEN :DATVENIN AND :DATVENFIN "
                                         "AND (:STATUS = 'T' OR STATUS = :STATUS) "
                                         "ORDER BY CDEMPRESA, DTVENC, ID"));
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
    return {"VLLIQUIDO", "CDEMPRESA", "DTVENC", "HISTORICO"};
}

QVariantList expenseRow(const QString& company, const QDate& due, const QString& description,
                        const QVariant& value)
{
    return {value, company, due, description};
}

} // namespace qrtest
