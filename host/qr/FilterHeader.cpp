#include "qr/FilterHeader.h"

#include "qr/ValueFormatter.h"

namespace qr {

namespace {

// The screens write "T" for a parameter that does not restrict the report.
bool meansAll(const db::TParam& param)
{
    return param.DataType() == db::ftString && param.AsString() == rtl::AnsiString("T");
}

QVariant shownValue(const db::TParam& param)
{
    if (param.IsNull())
        return {};
    // Kept as the host's date-time, so the date is the one the screen holds whatever the zone.
    if (param.DataType() == db::ftDate || param.DataType() == db::ftDateTime)
        return QVariant::fromValue(param.AsDateTime());
    return param.toSqlValue();
}

// The words of the screen for what it wrote: "Todas" for "T", the item's text of a code, else the
// value in the item's format.
QString shownText(const FilterItem& item, const db::TParam& param, const ValueFormatter& formatter)
{
    if (!item.allText.isEmpty() && meansAll(param))
        return item.allText;
    if (!item.valueTexts.isEmpty() && !param.IsNull()) {
        const auto text = item.valueTexts.constFind(param.AsString().toUnicode());
        if (text != item.valueTexts.cend())
            return *text;
    }
    return formatter.display(shownValue(param), item.format);
}

} // namespace

QStringList FilterHeader::entries(const ReportDefinition& report, const db::TParams& params)
{
    const ValueFormatter formatter;
    QStringList result;
    for (const FilterItem& item : report.filter) {
        const db::TParam* param = params.FindParam(item.parameter);
        if (!param)
            continue;
        if (!item.appliesWith.isEmpty()) {
            const db::TParam* restriction = params.FindParam(item.appliesWith);
            if (!restriction || meansAll(*restriction))
                continue;
        }
        result << QStringLiteral("%1: %2").arg(item.label, shownText(item, *param, formatter));
    }
    return result;
}

} // namespace qr
