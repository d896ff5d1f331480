/*
 * Holds a query parameter as a variant beside a separate data type, and converts between the two
 * worlds of callers and drivers. The setters replace both value and type; toSqlValue produces what
 * is bound, and most readers go through it, so they see the same conversion as the driver. The
 * type matters to binding only for a null, where it picks the kind, and for a date-time, where it
 * picks the part.
 */
#include "db/TParam.h"

#include <QDateTime>

namespace db {

namespace {

// Gives the kind of a typed null. ftUnknown leaves the switch and yields an invalid type, hence an
// invalid variant.
QMetaType metaTypeOf(TFieldType dataType)
{
    switch (dataType) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftMemo:
        return QMetaType::fromType<QString>();
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
        return QMetaType::fromType<int>();
    case ftLargeint:
        return QMetaType::fromType<qlonglong>();
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        return QMetaType::fromType<double>();
    case ftBoolean:
        return QMetaType::fromType<bool>();
    case ftDate:
        return QMetaType::fromType<QDate>();
    case ftTime:
        return QMetaType::fromType<QTime>();
    case ftDateTime:
        return QMetaType::fromType<QDateTime>();
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
        return QMetaType::fromType<QByteArray>();
    case ftUnknown:
        break;
    }
    return {};
}

// The stored value keeps both parts, and the type chooses what is bound. SetAsDateTime resets the
// type to ftDateTime, so ftDate or ftTime must be set after the value.
QVariant dateTimeValue(rtl::TDateTime dateTime, TFieldType dataType)
{
    const QDateTime value = dateTime.toDateTime();
    if (dataType == ftDate)
        return value.date();
    if (dataType == ftTime)
        return value.time();
    return value;
}

// Drivers bind a null QString as NULL, and the empty text is a value, not an absent one.
QString boundText(const rtl::AnsiString& text)
{
    QString unicode = text.toUnicode();
    return unicode.isNull() ? QStringLiteral("") : unicode;
}

} // namespace

TParam::TParam(TFieldType dataType, rtl::AnsiString name, TParamType paramType)
    : name_(std::move(name)), dataType_(dataType), paramType_(paramType)
{
}

bool TParam::HasName(const QString& name) const
{
    return name_.toUnicode().compare(name, Qt::CaseInsensitive) == 0;
}

void TParam::SetAsString(const rtl::AnsiString& text)
{
    dataType_ = ftString;
    value_ = text;
}

void TParam::SetAsDateTime(rtl::TDateTime dateTime)
{
    dataType_ = ftDateTime;
    value_ = dateTime;
}

void TParam::SetAsInteger(int number)
{
    dataType_ = ftInteger;
    // Widened because the variant has a single integer alternative, which AsInteger looks for.
    value_ = qint64{number};
}

void TParam::SetAsFloat(double number)
{
    dataType_ = ftFloat;
    value_ = number;
}

void TParam::SetAsBoolean(bool flag)
{
    dataType_ = ftBoolean;
    value_ = flag;
}

rtl::AnsiString TParam::AsString() const
{
    // Checked first, since a null of an integer type would otherwise convert to the text "0".
    if (IsNull())
        return {};
    if (const auto* text = std::get_if<rtl::AnsiString>(&value_))
        return *text;
    return rtl::AnsiString::fromUnicode(toSqlValue().toString());
}

rtl::TDateTime TParam::AsDateTime() const
{
    if (const auto* dateTime = std::get_if<rtl::TDateTime>(&value_))
        return *dateTime;
    if (const auto* text = std::get_if<rtl::AnsiString>(&value_))
        return rtl::TDateTime::fromDateTime(
            QDateTime::fromString(text->toUnicode(), Qt::ISODateWithMs));
    // Other values are taken as the number a TDateTime is built from; a null gives 0.
    return rtl::TDateTime(AsFloat());
}

int TParam::AsInteger() const
{
    if (const auto* number = std::get_if<qint64>(&value_))
        return static_cast<int>(*number);
    // Rounds instead of truncating: a held 2.6 reads as 3, and so does the text "2.6".
    return qRound(AsFloat());
}

double TParam::AsFloat() const
{
    // Taken directly, because toSqlValue would give a Qt date or time type, which doesn't convert
    // to a double.
    if (const auto* dateTime = std::get_if<rtl::TDateTime>(&value_))
        return dateTime->value();
    return toSqlValue().toDouble();
}

bool TParam::AsBoolean() const
{
    return toSqlValue().toBool();
}

QVariant TParam::toSqlValue() const
{
    return std::visit(
        [this](const auto& value) -> QVariant {
            using T = std::decay_t<decltype(value)>;
            // Each alternative is resolved at compile time; the last branch takes the integer,
            // double and bool, which are bound as held whatever dataType_ says.
            if constexpr (std::is_same_v<T, std::monostate>)
                return QVariant(metaTypeOf(dataType_));
            else if constexpr (std::is_same_v<T, rtl::AnsiString>)
                return boundText(value);
            else if constexpr (std::is_same_v<T, rtl::TDateTime>)
                return dateTimeValue(value, dataType_);
            else
                return QVariant::fromValue(value);
        },
        value_);
}

} // namespace db
