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
        const QString shown = !item.allText.isEmpty() && meansAll(*param)
                                  ? item.allText
                                  : formatter.display(shownValue(*param), item.format);
        result << QStringLiteral("%1: %2").arg(item.label, shown);
    }
    return result;
}

} // namespace qr
