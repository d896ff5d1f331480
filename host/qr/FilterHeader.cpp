#include "qr/FilterHeader.h"

#include "qr/ValueFormatter.h"

#include "rtl/AnsiString.h"

namespace qr {

namespace {

// The screens write "T" for a parameter that does not restrict the report.
bool meansAll(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<rtl::AnsiString>())
        return value.value<rtl::AnsiString>() == rtl::AnsiString("T");
    return value.typeId() == QMetaType::QString && value.toString() == QLatin1String("T");
}

} // namespace

QStringList FilterHeader::entries(const ReportDefinition& report, const ParameterValues& values)
{
    const ValueFormatter formatter;
    QStringList result;
    for (const FilterItem& item : report.filter) {
        if (!values.contains(item.parameter))
            continue;
        const QVariant value = values.value(item.parameter);
        const QString shown = !item.allText.isEmpty() && meansAll(value)
                                  ? item.allText
                                  : formatter.display(value, item.format);
        result << QStringLiteral("%1: %2").arg(item.label, shown);
    }
    return result;
}

} // namespace qr
