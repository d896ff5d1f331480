/*
 * Reads loosely typed values as amounts or dates and writes them for the page or for CSV. Numbers
 * take one path: `decimalText` makes a plain decimal text of the value, `readAmount` counts it in
 * units or cents, and `display`, `csv` and `amount` each decide what to do when that fails. The
 * two text forms fall back to the value's own text, while `amount` separates "not a number" from
 * "too large".
 */
#include "qr/ValueFormatter.h"

#include "qr/ReportError.h"

#include "rtl/AnsiString.h"
#include "rtl/TDateTime.h"

#include <QDateTime>

#include <cmath>

namespace qr {

namespace {

const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

// Goes by the stored type, not the content: a text "12" is not numeric here and takes the text
// paths of `toDate` and `decimalText`.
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
        Amount counted;
        // A value that cannot be read, or is too large, is still shown as its own text.
        return readAmount(value, format, counted) == Reading::Read ? displayAmount(counted, format)
                                                                   : textOf(value);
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
    Amount counted;
    if (readAmount(value, format, counted) == Reading::Read)
        return counted.toText(format == FieldFormat::Money ? 2 : 0, QLatin1Char(','));
    return display(value, format);
}

std::optional<Amount> ValueFormatter::amount(const QVariant& value, FieldFormat format) const
{
    Amount counted;
    switch (readAmount(value, format, counted)) {
    case Reading::Read:
        return counted;
    case Reading::TooLarge:
        throw ReportError(
            QStringLiteral("O valor %1 é grande demais para ser somado.").arg(textOf(value)));
    case Reading::NotANumber:
        break;
    }
    return std::nullopt;
}

QString ValueFormatter::displayAmount(const Amount& amount, FieldFormat format) const
{
    return amount.toText(format == FieldFormat::Money ? 2 : 0, locale_.decimalPoint().front(),
                         locale_.groupSeparator().front());
}

ValueFormatter::Reading ValueFormatter::readAmount(const QVariant& value, FieldFormat format,
                                                   Amount& amount) const
{
    if (format != FieldFormat::Money && format != FieldFormat::Integer)
        return Reading::NotANumber;
    const QString text = decimalText(value);
    if (text.isEmpty())
        return Reading::NotANumber;
    // `decimalText` has already settled that this is a number, so a refusal here is taken as one
    // too large to hold.
    const auto read = Amount::fromDecimal(text, format == FieldFormat::Money ? 2 : 0);
    if (!read)
        return Reading::TooLarge;
    amount = *read;
    return Reading::Read;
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
    // Comes after the date types, so only a bare number is taken as a count of days.
    if (isNumeric(value))
        return rtl::TDateTime(value.toDouble()).toDate();
    const QString text = textOf(value).trimmed();
    // Ten characters hold either date form and drop a time after it: "2024-03-05 14:30:00" is read
    // as "2024-03-05".
    const QDate iso = QDate::fromString(text.left(10), Qt::ISODate);
    return iso.isValid() ? iso : QDate::fromString(text.left(10), kDateFormat);
}

QString ValueFormatter::decimalText(const QVariant& value) const
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    // Integers are written straight from 64 bits, since a double would lose digits above 2^53.
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return QString::number(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
        return QString::number(value.toULongLong());
    default:
        break;
    }
    double number = 0.0;
    if (isNumeric(value)) {
        number = value.toDouble();
    } else {
        // A text with a comma is pt-BR ("1.234,56", the value edits' "150,00"); any other is
        // the plain form a database gives ("1234.56"), taken digit by digit when it can be.
        QString text = textOf(value).trimmed();
        // The dots go first, or the comma turned into a dot would be removed too: "1.234,56"
        // becomes "1234,56", then "1234.56". Without a comma the dot is a decimal point, so
        // "1.234" stays a little over one.
        if (text.contains(QLatin1Char(','))) {
            text.remove(QLatin1Char('.'));
            text.replace(QLatin1Char(','), QLatin1Char('.'));
        }
        // Used only as a test: the text itself is returned, with its decimals and without passing
        // through a double.
        if (Amount::fromDecimal(text, 0))
            return text;
        bool ok = false;
        number = QLocale::c().toDouble(text, &ok);
        if (!ok)
            return {};
    }
    // The C locale also reads "inf" and "nan", which no amount can hold.
    if (!std::isfinite(number))
        return {};
    // The shortest decimal that reads back as the same double: 999999999999999 stays that,
    // 0.1 stays 0.1, so no binary rounding reaches a total.
    return QString::number(number, 'f', QLocale::FloatingPointShortest);
}

QString ValueFormatter::codes(const QString& list) const
{
    if (!list.contains(QLatin1Char('_')))
        return list;
    // Empty parts are dropped, so "01_02__03_" becomes "01, 02, 03".
    return list.split(QLatin1Char('_'), Qt::SkipEmptyParts).join(QStringLiteral(", "));
}

} // namespace qr
