#include "rtl/AnsiString.h"

#include <algorithm>
#include <array>

namespace rtl {

namespace {

// 0x80 to 0x9F, the only bytes where Windows-1252 parts from Latin-1. The five bytes the set leaves
// undefined map to the C1 control of the same number, as Windows itself converts them, so every
// byte survives a round trip.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

char32_t fromWindows1252(char byte)
{
    const auto code = static_cast<unsigned char>(byte);
    if (code >= 0x80 && code <= 0x9F)
        return kHighControls[code - 0x80];
    return code;
}

char toWindows1252(char32_t codePoint)
{
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return static_cast<char>(codePoint);
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == codePoint)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

AnsiString AnsiString::fromUnicode(const QString& text)
{
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (char32_t codePoint : text.toUcs4())
        bytes += toWindows1252(codePoint);
    return AnsiString(std::move(bytes));
}

bool AnsiString::canHold(const QString& text)
{
    const auto codePoints = text.toUcs4();
    return std::all_of(codePoints.begin(), codePoints.end(), [](char32_t codePoint) {
        return toWindows1252(codePoint) != '?' || codePoint == U'?';
    });
}

AnsiString AnsiString::fromUtf8(std::string_view utf8)
{
    return fromUnicode(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

QString AnsiString::toUnicode() const
{
    QString text;
    text.reserve(static_cast<qsizetype>(bytes_.size()));
    for (char byte : bytes_)
        text += QChar(static_cast<char16_t>(fromWindows1252(byte)));
    return text;
}

std::size_t AnsiString::pos(const AnsiString& sought) const
{
    const auto at = bytes_.find(sought.bytes_);
    return at == std::string::npos ? 0 : at + 1;
}

} // namespace rtl
