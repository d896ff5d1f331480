#include "qr/CsvBuffer.h"

#include "qr/CsvRules.h"

#include <QChar>

#include <charconv>
#include <cmath>
#include <cstring>

namespace qr {

namespace {

// The room kept for the lines not yet written: the file gets them in pieces of about half.
constexpr qsizetype kRoom = 1024 * 1024;

// Beyond this a number is no longer held in whole cents by a 64-bit count.
constexpr double kLargestDecimal = 1e15;

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

int digitsAt(QStringView text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i)
        value = value * 10 + (text[i].unicode() - u'0');
    return value;
}

bool allDigits(QStringView text, qsizetype from, qsizetype count)
{
    for (qsizetype i = from; i < from + count; ++i) {
        if (!isDigit(text[i]))
            return false;
    }
    return true;
}

// The first character from `from` on that a text cell keeps.
qsizetype nextKept(const char16_t* units, qsizetype from, qsizetype count)
{
    while (from < count && CsvRules::isDroppedFromText(units[from]))
        ++from;
    return from;
}

char* putUtf8(char* out, char32_t code)
{
    if (code < 0x800) {
        *out++ = static_cast<char>(0xC0 | (code >> 6));
    } else if (code < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (code >> 12));
        *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (code >> 18));
        *out++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    }
    *out++ = static_cast<char>(0x80 | (code & 0x3F));
    return out;
}

} // namespace

CsvBuffer::CsvBuffer(char16_t separator) : separator_(separator)
{
    bytes_.reserve(kRoom);
}

void CsvBuffer::nextField()
{
    if (lineStarted_)
        bytes_.append(static_cast<char>(separator_));
    lineStarted_ = true;
}

void CsvBuffer::endLine()
{
    bytes_.append("\r\n", 2);
    lineStarted_ = false;
}

void CsvBuffer::appendText(QStringView text)
{
    appendField(text, true);
}

void CsvBuffer::appendVerbatim(QStringView text)
{
    appendField(text, false);
}

// One pass: every UTF-16 unit becomes at most three bytes, a quote two, and the apostrophe and
// the quotes around take three more, so the room is made once. A text's characters go through
// the text rules first; what a field keeps then decides its quotes. A field found to need them is
// moved one byte on at its end, which few fields do.
void CsvBuffer::appendField(QStringView text, bool inert)
{
    const qsizetype start = bytes_.size();
    bytes_.resize(start + 3 * text.size() + 3);
    char* const first = bytes_.data() + start;
    char* out = first;
    bool quote = false;
    if (inert && !text.isEmpty() && CsvRules::startsAFormula(text.front().unicode()))
        *out++ = static_cast<char>(CsvRules::kFormulaGuard);
    const char16_t* units = text.utf16();
    const qsizetype count = text.size();
    for (qsizetype i = 0; i < count; ++i) {
        char16_t c = units[i];
        if (inert && c < 0xA0) {
            if (CsvRules::isDroppedFromText(c))
                continue;
            c = CsvRules::inText(c);
        }
        if (c < 0x80) {
            if (CsvRules::needsQuotes(c, separator_)) {
                quote = true;
                if (c == CsvRules::kQuote)
                    *out++ = static_cast<char>(c);
            }
            *out++ = static_cast<char>(c);
        } else if (!QChar::isSurrogate(c)) {
            out = putUtf8(out, c);
        } else if (const qsizetype low = inert ? nextKept(units, i + 1, count) : i + 1;
                   QChar::isHighSurrogate(c) && low < count && QChar::isLowSurrogate(units[low])) {
            // A pair, also one whose halves only the dropped characters kept apart.
            out = putUtf8(out, QChar::surrogateToUcs4(c, units[low]));
            i = low;
        } else {
            *out++ = '?';
        }
    }
    if (quote) {
        std::memmove(first + 1, first, static_cast<size_t>(out - first));
        *first = static_cast<char>(CsvRules::kQuote);
        ++out;
        *out++ = static_cast<char>(CsvRules::kQuote);
    }
    bytes_.resize(out - bytes_.constData());
}

bool CsvBuffer::appendDecimal(double value, int places)
{
    if (!std::isfinite(value) || std::fabs(value) >= kLargestDecimal)
        return false;
    // The shortest decimal that reads back as the same double, as the formatter reads it.
    char text[400];
    const auto [end, error] =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    if (error != std::errc())
        return false;
    const char* at = text;
    const bool negative = *at == '-';
    if (negative)
        ++at;
    qint64 whole = 0;
    for (; at < end && *at != '.'; ++at)
        whole = whole * 10 + (*at - '0');
    int kept = 0;
    bool roundUp = false;
    if (at < end)
        ++at;
    for (; at < end && kept <= places; ++at, ++kept) {
        if (kept < places)
            whole = whole * 10 + (*at - '0');
        else
            roundUp = *at >= '5';
    }
    for (; kept < places; ++kept)
        whole *= 10;
    if (roundUp)
        ++whole;
    appendDigits(negative ? -whole : whole, places);
    return true;
}

void CsvBuffer::appendDigits(qlonglong value, int places)
{
    // From the last digit, as Amount::toText writes them: at least one before the comma.
    char reversed[32];
    int length = 0;
    unsigned long long rest = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                        : static_cast<unsigned long long>(value);
    int written = 0;
    do {
        reversed[length++] = static_cast<char>('0' + rest % 10);
        rest /= 10;
        if (++written == places)
            reversed[length++] = ',';
    } while (rest != 0 || written <= places);
    if (value < 0)
        reversed[length++] = '-';
    const qsizetype start = bytes_.size();
    bytes_.resize(start + length);
    char* out = bytes_.data() + start;
    for (int i = length - 1; i >= 0; --i)
        *out++ = reversed[i];
}

void CsvBuffer::appendWhole(qlonglong value, int places)
{
    char text[24];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    bytes_.append(text, end - text);
    if (places <= 0)
        return;
    bytes_.append(',');
    bytes_.append(places, '0');
}

bool CsvBuffer::appendDate(QDate date)
{
    int year = 0;
    int month = 0;
    int day = 0;
    date.getDate(&year, &month, &day);
    if (!date.isValid() || year < 1000 || year > 9999)
        return false;
    const char text[10] = {static_cast<char>('0' + day / 10),
                           static_cast<char>('0' + day % 10),
                           '/',
                           static_cast<char>('0' + month / 10),
                           static_cast<char>('0' + month % 10),
                           '/',
                           static_cast<char>('0' + year / 1000),
                           static_cast<char>('0' + year / 100 % 10),
                           static_cast<char>('0' + year / 10 % 10),
                           static_cast<char>('0' + year % 10)};
    bytes_.append(text, sizeof text);
    return true;
}

bool CsvBuffer::appendIsoDate(QStringView text)
{
    if (text.size() < 10 || text[0] == u'0' || text[4] != u'-' || text[7] != u'-' ||
        !allDigits(text, 0, 4) || !allDigits(text, 5, 2) || !allDigits(text, 8, 2))
        return false;
    return appendDate(QDate(digitsAt(text, 0, 4), digitsAt(text, 5, 2), digitsAt(text, 8, 2)));
}

} // namespace qr
