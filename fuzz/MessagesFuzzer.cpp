// Feeds the bytes (Windows-1252) to a message list: the first line is the key looked up, every
// further line one "key|text" line of Messages. Each lookup must give the text after the first "|"
// of the first line with exactly that key, or raise rtl::Exception when no line has it.

#include "FuzzCheck.h"
#include "FuzzHost.h"

#include "gul/TMessages.h"
#include "rtl/Exception.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace {

rtl::AnsiStringList linesOf(std::string_view bytes)
{
    rtl::AnsiStringList lines;
    std::size_t start = 0;
    while (start <= bytes.size()) {
        const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
        lines.append(rtl::AnsiString(bytes.substr(start, end - start)));
        start = end + 1;
    }
    return lines;
}

// What the list should answer for the key, read from the lines the plain way.
std::optional<std::string_view> expectedText(const rtl::AnsiStringList& lines, std::string_view key)
{
    for (const rtl::AnsiString& line : lines) {
        const std::string_view text = line.bytes();
        if (text.find('|') == key.size() && text.starts_with(key))
            return text.substr(key.size() + 1);
    }
    return std::nullopt;
}

void checkLookup(const gul::TMessages& messages, const rtl::AnsiString& key)
{
    const auto expected = expectedText(messages.Messages(), key.bytes());
    try {
        const rtl::AnsiString text = messages.Msg(key);
        fuzz::Require(expected.has_value(), "a key no line holds gave a text");
        fuzz::Require(text.bytes() == *expected, "a key gave another text than its first line's");
    } catch (const rtl::Exception&) {
        fuzz::Require(!expected.has_value(), "a key a line holds was not found");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    rtl::AnsiStringList lines = linesOf(bytes);
    const rtl::AnsiString key = lines.takeFirst();
    gul::TMessages messages;
    messages.SetMessages(lines);
    checkLookup(messages, key);
    for (const rtl::AnsiString& line : lines) {
        const std::string_view text = line.bytes();
        checkLookup(messages, rtl::AnsiString(text.substr(0, text.find('|'))));
    }
    return 0;
}
