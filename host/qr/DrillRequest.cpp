/*
 * Checks that a group of a summary may narrow its filter, then builds the request for the detailed
 * report. The group is checked before anything is built, so a refused one leaves no half-made
 * request. The new parameters are named by the detailed report's own query and filled by name from
 * the summary's.
 */
#include "qr/DrillRequest.h"

#include "qr/ReportError.h"

#include <algorithm>

namespace qr {

namespace {

const QString kEveryCode = QStringLiteral("T");

bool isCodeList(const ReportDefinition& report, const QString& parameter)
{
    for (const FilterItem& item : report.filter) {
        if (item.parameter.compare(parameter, Qt::CaseInsensitive) == 0)
            return item.format == FieldFormat::Codes;
    }
    // A parameter the filter block does not list is taken as a bare code.
    return false;
}

// A code that a list can hold: neither empty nor holding the list's "_", nor a control character,
// and one that the parameter's Windows-1252 text holds as it is.
bool isPlainCode(const QString& code)
{
    // "T" would widen the filter to every code. A character that the conversion to the parameter's
    // text replaces would make the detailed run look for another code, so the round trip must give
    // the same text back.
    if (code.isEmpty() || code == kEveryCode ||
        rtl::AnsiString::fromUnicode(code).toUnicode() != code)
        return false;
    return std::none_of(code.begin(), code.end(),
                        [](QChar c) { return c == u'_' || c.category() == QChar::Other_Control; });
}

} // namespace

ReportRequest DrillRequest::make(const ReportRequest& summary, const OutlineEntry& group)
{
    const ReportDefinition& report = summary.report;
    const qsizetype level = report.drillGroup();
    // Comes before `groups[level]` is read, since a negative level is no index.
    if (level < 0 || summary.drillReport.title.isEmpty())
        throw ReportError(QStringLiteral("O relatório \"%1\" não abre um relatório detalhado.")
                              .arg(report.title));
    const QString label = report.groups[level].label;
    if (group.level != level)
        throw ReportError(QStringLiteral("O detalhe de \"%1\" abre-se de um grupo de %2.")
                              .arg(report.title, label));
    if (!isPlainCode(group.code))
        throw ReportError(
            QStringLiteral("O código \"%1\" não pode restringir o filtro.").arg(group.code));

    const QString& parameter = report.drill.parameter;
    // A missing or null parameter reads as empty text, which matches no code, so the group is
    // refused below.
    const db::TParam* given = summary.params.FindParam(parameter);
    const QString value = given && !given->IsNull() ? given->AsString().toUnicode() : QString();
    const bool list = isCodeList(report, parameter);
    // The "_" on both sides make the search match whole codes: in "_01__02_", code "01" is found
    // as "_01_", while "0" becomes "_0_" and is not.
    const QString narrowed = list ? QStringLiteral("_%1_").arg(group.code) : group.code;
    const bool narrows =
        value == kEveryCode || (list ? value.contains(narrowed) : value == narrowed);
    if (!narrows)
        throw ReportError(QStringLiteral("%1 %2 não está no filtro deste relatório: o detalhe só "
                                         "pode restringir o filtro, nunca ampliá-lo.")
                              .arg(label, group.code));

    ReportRequest drilled{summary.drillReport, summary.dialect, summary.connection, {}};
    drilled.report.drill = {};
    drilled.caption = QStringLiteral("%1: %2").arg(label, group.shown);
    drilled.params.ParseSQL(drilled.report.queryFor(drilled.dialect));
    for (db::TParam& param : drilled.params) {
        const QString name = param.Name().toUnicode();
        if (name.compare(parameter, Qt::CaseInsensitive) == 0) {
            param.SetAsString(rtl::AnsiString::fromUnicode(narrowed));
            continue;
        }
        const db::TParam* kept = summary.params.FindParam(name);
        if (!kept)
            throw ReportError(QStringLiteral("O relatório \"%1\" usa o parâmetro %2, que \"%3\" "
                                             "não recebeu.")
                                  .arg(drilled.report.title, name, report.title));
        // Assigning the whole parameter can bring the summary's spelling of the name along, so the
        // detailed query's own is set again.
        param = *kept;
        param.SetName(rtl::AnsiString::fromUnicode(name));
    }
    return drilled;
}

} // namespace qr
