/*
 * Turns the text of a setting into a QVariant of the type its QMetaProperty declares.
 * ParsePropertyValue tests flags and enumerations first, then the built-in type ids, then the rtl
 * and vcl types, and leaves the rest to QVariant's own conversion. Parsers that take `problem`
 * share one contract: a refusal fills it with a message and returns an invalid QVariant, while
 * success leaves it untouched, so callers must test the variant and not the message.
 * ListPropertyValue keeps the same contract for lists, item by item.
 */
#include "vcl/PropertyValue.h"

#include "rtl/AnsiString.h"
#include "rtl/Exception.h"
#include "rtl/TDateTime.h"
#include "vcl/TBitmap.h"
#include "vcl/Types.h"

#include <QLocale>
#include <QMetaEnum>

#include <limits>
#include <optional>

namespace vcl {

namespace {

// The sign is taken off before the base prefix, so "-$10" is read as hexadecimal 10 and then
// negated to -16. A prefix or sign with no digits after it gives nullopt.
std::optional<qlonglong> parseInteger(const QString& text)
{
    QString digits = text.trimmed();
    bool negative = false;
    if (digits.startsWith(QLatin1Char('-'))) {
        negative = true;
        digits.remove(0, 1);
    }
    int base = 10;
    if (digits.startsWith(QLatin1Char('$'))) {
        base = 16;
        digits.remove(0, 1);
    } else if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        digits.remove(0, 2);
    }
    bool ok = false;
    const qulonglong magnitude = digits.toULongLong(&ok, base);
    if (!ok || digits.isEmpty())
        return std::nullopt;
    // "$FF000008" is how the platform writes a system colour: a bit pattern, not a magnitude.
    if (base == 16 && !negative && magnitude <= std::numeric_limits<quint32>::max())
        return static_cast<qlonglong>(static_cast<qint32>(static_cast<quint32>(magnitude)));
    // Unsigned hexadecimal of up to 32 bits has already returned as a signed pattern: $FF000008
    // gives -16777208, whereas $100000000 arrives here and stays 4294967296. The limit keeps the
    // cast and the negation below from overflowing; it also refuses -9223372036854775808, whose
    // magnitude is one above the maximum.
    if (magnitude > static_cast<qulonglong>(std::numeric_limits<qlonglong>::max()))
        return std::nullopt;
    return negative ? -static_cast<qlonglong>(magnitude) : static_cast<qlonglong>(magnitude);
}

// An enumeration or a set of flags is held as an int, whatever its C++ type.
QVariant enumerationValue(const QMetaProperty& property, int value, QString& problem)
{
    // The QVariant below copies as many bytes as the type has from the address of an int, so a
    // type of another size would be read wrongly.
    if (property.metaType().sizeOf() != sizeof(int)) {
        problem = QStringLiteral("tipo enumerado de tamanho não suportado");
        return {};
    }
    return QVariant(property.metaType(), &value);
}

// The enumerations declared over int hold every int (a colour is any RGB value); any other holds
// only its own values, and a number outside them would be no value of its type.
bool holdsEveryInt(const QMetaType& type)
{
    return type == QMetaType::fromType<TColor>() || type == QMetaType::fromType<TFontCharset>() ||
           type == QMetaType::fromType<TCursor>();
}

// A key name is tried first and a number second. A number with no key passes only for the types in
// holdsEveryInt: "$FF000008" becomes the colour -16777208, but an ordinary enumeration refuses it
// unless one of its keys has that value.
QVariant parseEnumeration(const QMetaProperty& property, const QString& text, QString& problem)
{
    const QMetaEnum enumerator = property.enumerator();
    bool known = false;
    // Success is read from `known`, because keyToValue returns -1 for an unknown key and -1 can
    // also be a real value.
    int value = enumerator.keyToValue(text.trimmed().toLatin1().constData(), &known);
    if (!known) {
        const auto number = parseInteger(text);
        // The range is checked before the cast; otherwise 4294967296 would be cut to 0 and pass as
        // the key whose value is 0.
        const bool isValue = number && *number >= std::numeric_limits<int>::min() &&
                             *number <= std::numeric_limits<int>::max() &&
                             (holdsEveryInt(property.metaType()) ||
                              enumerator.valueToKey(static_cast<int>(*number)));
        if (!isValue) {
            problem = QStringLiteral("\"%1\" não é um valor de %2").arg(text, enumerator.name());
            return {};
        }
        value = static_cast<int>(*number);
    }
    return enumerationValue(property, value, problem);
}

// Only key names count here; unlike parseEnumeration, a number is refused. "[fsBold, fsItalic]"
// loses its brackets, is split in two and has both values joined by OR.
QVariant parseFlags(const QMetaProperty& property, const QString& text, QString& problem)
{
    QString keys = text.trimmed();
    if (keys.startsWith(QLatin1Char('[')) && keys.endsWith(QLatin1Char(']')))
        keys = keys.mid(1, keys.size() - 2);
    const QMetaEnum enumerator = property.enumerator();
    int value = 0;
    // The keys are parted by "," or "|"; a plain split spares the regular expression engine,
    // whose first use costs more than all the sets of a screen.
    keys.replace(QLatin1Char('|'), QLatin1Char(','));
    // Skipping empty parts lets "" and "[]" run no turn of the loop and give 0, the empty set.
    for (const QString& key : keys.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool known = false;
        // An unknown key ORs in -1, which sets every bit, but the return below discards that
        // value.
        value |= enumerator.keyToValue(key.trimmed().toLatin1().constData(), &known);
        if (!known) {
            problem = QStringLiteral("\"%1\" não é um valor de %2")
                          .arg(key.trimmed(), QString::fromLatin1(enumerator.name()));
            return {};
        }
    }
    return enumerationValue(property, value, problem);
}

// Case is ignored but surrounding spaces are not, and numbers such as "1" are refused.
QVariant parseBoolean(const QString& text, QString& problem)
{
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    problem = QStringLiteral("\"%1\" não é True nem False").arg(text);
    return {};
}

// Reads into 64 bits first and then checks the range of the declared type, so "3000000000" is
// accepted for a UInt and refused for an Int.
QVariant parseNumber(const QMetaType& type, const QString& text, QString& problem)
{
    const auto number = parseInteger(text);
    const bool fits =
        number && (type.id() == QMetaType::LongLong ||
                   (type.id() == QMetaType::Int && *number >= std::numeric_limits<int>::min() &&
                    *number <= std::numeric_limits<int>::max()) ||
                   (type.id() == QMetaType::UInt && *number >= 0 &&
                    *number <= std::numeric_limits<uint>::max()));
    if (!fits) {
        problem = QStringLiteral("\"%1\" não é um número inteiro válido").arg(text);
        return {};
    }
    // The variant starts as a LongLong; converting it makes it carry the property's own type. The
    // range check above means no digits are lost.
    QVariant value(*number);
    value.convert(type);
    return value;
}

std::optional<double> parseDecimal(const QString& text)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// Converts to the ANSI form and back and compares, so a text the conversion would alter is refused
// instead of being stored changed.
QVariant parseAnsiString(const QString& text, QString& problem)
{
    const rtl::AnsiString value = rtl::AnsiString::fromUnicode(text);
    if (value.toUnicode() != text) {
        problem = QStringLiteral("o texto \"%1\" tem caracteres fora de Windows-1252").arg(text);
        return {};
    }
    return QVariant::fromValue(value);
}

QVariant parseBitmap(const QString& text, QString& problem)
{
    QByteArray base64 = text.toLatin1();
    // Strict decoding below counts white space as an error, so the breaks of a wrapped text must
    // go first. Empty text passes and ends as the empty bitmap.
    base64.removeIf([](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; });
    const auto decoded =
        QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        problem = QStringLiteral("a imagem não está em base64");
        return {};
    }
    // fromBmp reports bad bytes by throwing; the catch turns that into `problem`, so the caller
    // meets one kind of failure.
    try {
        return QVariant::fromValue(TBitmap::fromBmp(*decoded));
    } catch (const rtl::Exception& failure) {
        problem = failure.message();
        return {};
    }
}

} // namespace

QVariant ParsePropertyValue(const QMetaProperty& property, const QString& text, QString& problem)
{
    // Flags must be tested before enumerations: isEnumType is also true for a flag type, and
    // parseEnumeration would take "fsBold|fsItalic" for a single key.
    if (property.isFlagType())
        return parseFlags(property, text, problem);
    if (property.isEnumType())
        return parseEnumeration(property, text, problem);
    const QMetaType type = property.metaType();
    switch (type.id()) {
    case QMetaType::Bool:
        return parseBoolean(text, problem);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return parseNumber(type, text, problem);
    case QMetaType::Double:
        if (const auto number = parseDecimal(text))
            return *number;
        problem = QStringLiteral("\"%1\" não é um número válido").arg(text);
        return {};
    case QMetaType::QString:
        return text;
    default:
        break;
    }
    // These types get their ids at run time, so they cannot be case labels and are compared here
    // instead.
    if (type == QMetaType::fromType<rtl::AnsiString>())
        return parseAnsiString(text, problem);
    if (type == QMetaType::fromType<TBitmap>())
        return parseBitmap(text, problem);
    // The fraction is the time of day: "2.5" is noon on 1 January 1900.
    if (type == QMetaType::fromType<rtl::TDateTime>()) {
        if (const auto days = parseDecimal(text))
            return QVariant::fromValue(rtl::TDateTime(*days));
        problem = QStringLiteral("\"%1\" não é uma data válida (dias desde 30/12/1899)").arg(text);
        return {};
    }
    QVariant value(text);
    // A failed convert can leave a null value that still has a type, so an invalid QVariant is
    // returned explicitly.
    if (!value.convert(type)) {
        problem = QStringLiteral("o tipo %1 não pode ser lido de um texto")
                      .arg(QString::fromLatin1(type.name()));
        return {};
    }
    return value;
}

bool IsListProperty(const QMetaProperty& property)
{
    const QMetaType type = property.metaType();
    return type == QMetaType::fromType<rtl::AnsiStringList>() ||
           type == QMetaType::fromType<QStringList>();
}

// Any type other than QStringList is treated as an AnsiStringList, so callers should ask
// IsListProperty first. The first item that cannot be converted discards the whole list.
QVariant ListPropertyValue(const QMetaProperty& property, const QStringList& items,
                           QString& problem)
{
    if (property.metaType() == QMetaType::fromType<QStringList>())
        return items;
    rtl::AnsiStringList lines;
    for (const QString& item : items) {
        const QVariant line = parseAnsiString(item, problem);
        if (!line.isValid())
            return {};
        lines.append(line.value<rtl::AnsiString>());
    }
    return QVariant::fromValue(lines);
}

} // namespace vcl
