#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

#include <compare>
#include <string>
#include <string_view>

namespace rtl {

// Single-byte text in the Windows-1252 character set, with value semantics. Every text the system
// keeps, compares or hands to a report is one of these; conversion to and from Unicode happens
// only where text meets Qt (a widget, a database driver, a file in UTF-8).
class AnsiString {
public:
    AnsiString() = default;
    // The bytes are taken as they stand: they are already Windows-1252.
    explicit AnsiString(std::string bytes) : bytes_(std::move(bytes)) {}
    explicit AnsiString(const char* bytes) : bytes_(bytes ? bytes : "") {}
    AnsiString(std::string_view bytes) : bytes_(bytes) {}

    // Unicode to Windows-1252; a character the set has no place for becomes '?'.
    static AnsiString fromUnicode(const QString& text);
    // True when fromUnicode keeps every character of the text: none becomes '?'.
    static bool canHold(const QString& text);
    // UTF-8 literal in the source (the way accented texts are written in code) to Windows-1252.
    static AnsiString fromUtf8(std::string_view utf8);
    QString toUnicode() const;

    const std::string& bytes() const { return bytes_; }
    const char* c_str() const { return bytes_.c_str(); }
    std::size_t size() const { return bytes_.size(); }
    bool isEmpty() const { return bytes_.empty(); }
    char operator[](std::size_t index) const { return bytes_[index]; }

    // 1-based position of `sought` within this text, 0 when absent (the INSTR of the databases).
    std::size_t pos(const AnsiString& sought) const;

    AnsiString& operator+=(const AnsiString& other)
    {
        bytes_ += other.bytes_;
        return *this;
    }
    AnsiString& operator+=(char c)
    {
        bytes_ += c;
        return *this;
    }
    friend AnsiString operator+(AnsiString left, const AnsiString& right)
    {
        left += right;
        return left;
    }

    friend bool operator==(const AnsiString&, const AnsiString&) = default;
    friend std::strong_ordering operator<=>(const AnsiString&, const AnsiString&) = default;

private:
    std::string bytes_;
};

// A list of texts, the form of every list setting (a combo's items, a message list's lines).
using AnsiStringList = QList<AnsiString>;

// The Windows-1252 character for a Unicode code point, or '?' when it has none.
char toWindows1252(char32_t codePoint);
char32_t fromWindows1252(char byte);

} // namespace rtl

Q_DECLARE_METATYPE(rtl::AnsiString)
