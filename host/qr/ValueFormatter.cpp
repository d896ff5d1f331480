#include "qr/ValueFormatter.h"

#include "rtl/AnsiString.h"
#include "rtl/TDateTime.h"

#include <QDateTime>

#include <cmath>

namespace qr {

namespace {

const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

bool isNumeric(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

QString textOf(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<rtl::AnsiString>())
        return value.value<rtl::AnsiString>().toUnicode();
    return value.toString();
}

} // namespace

ValueFormatter::ValueFormatter() : locale_(QLocale::Portuguese, QLocale::Brazil)
{
}

QString ValueFormatter::display(const QVariant& value, FieldFormat format) const
{
    if (value.isNull())
        return {};
    switch (format) {
    case FieldFormat::Integer:
    case FieldFormat::Money: {
        const auto counted = amount(value, format);
        return counted ? displayAmount(*counted, format) : textOf(value);
    }
    case FieldFormat::Date: {
        const QDate date = toDate(value);
        return date.isValid() ? date.toString(kDateFormat) : textOf(value);
    }
    case FieldFormat::Codes:
        return codes(textOf(value));
    case FieldFormat::Text:
        break;
    }
    return textOf(value);
}

QString ValueFormatter::csv(const QVariant& value, FieldFormat format) const
{
    if (value.isNull())
        return {};
    const auto counted = amount(value, format);
    if (format == FieldFormat::Money && counted) {
        QString text = QString::number(static_cast<double>(*counted) / 100.0, 'f', 2);
        return text.replace(QLatin1Char('.'), QLatin1Char(','));
    }
    if (format == FieldFormat::Integer && counted)
        return QString::number(*counted);
    return display(value, format);
}

std::optional<qint64> ValueFormatter::amount(const QVariant& value, FieldFormat format) const
{
    if (format != FieldFormat::Money && format != FieldFormat::Integer)
        return std::nullopt;
    // Beyond this a count of cents no longer fits the 64 bits it is added in.
    constexpr double kLargestAmount = 1e15;
    const auto number = toNumber(value);
    if (!number || std::fabs(*number) >= kLargestAmount)
        return std::nullopt;
    return std::llround(format == FieldFormat::Money ? *number * 100.0 : *number);
}

QString ValueFormatter::displayAmount(qint64 amount, FieldFormat format) const
{
    if (format == FieldFormat::Money)
        return locale_.toString(static_cast<double>(amount) / 100.0, 'f', 2);
    return locale_.toString(amount);
}

QDate ValueFormatter::toDate(const QVariant& value)
{
    if (value.isNull())
        return {};
    if (value.metaType() == QMetaType::fromType<rtl::TDateTime>())
        return value.value<rtl::TDateTime>().toDate();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    if (isNumeric(value))
        return rtl::TDateTime(value.toDouble()).toDate();
    const QString text = textOf(value).trimmed();
    const QDate iso = QDate::fromString(text.left(10), Qt::ISODate);
    return iso.isValid() ? iso : QDate::fromString(text.left(10), kDateFormat);
}

std::optional<double> ValueFormatter::toNumber(const QVariant& value) const
{
    if (value.isNull())
        return std::nullopt;
    if (isNumeric(value))
        return value.toDouble();
    // A text with a comma is pt-BR ("1.234,56", the value edits' "150,00"); any other is the
    // plain form a database gives ("1234.56").
    const QString text = textOf(value).trimmed();
    bool ok = false;
    const double number = text.contains(QLatin1Char(',')) ? locale_.toDouble(text, &ok)
                                                          : QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

QString ValueFormatter::codes(const QString& list) const
{
    if (!list.contains(QLatin1Char('_')))
        return list;
    return list.split(QLatin1Char('_'), Qt::SkipEmptyParts).join(QStringLiteral(", "));
}

} // namespace qr
