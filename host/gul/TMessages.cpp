/*
 * Finds a text by scanning the lines in order at each call, comparing keys byte for byte; for a
 * duplicate key the first line wins.
 */
#include "gul/TMessages.h"

#include "rtl/Exception.h"

#include <string_view>

namespace gul {

TMessages::TMessages(QObject* owner) : QObject(owner)
{
}

rtl::AnsiString TMessages::Msg(const rtl::AnsiString& key) const
{
    for (const rtl::AnsiString& line : messages_) {
        const std::string_view text = line.bytes();
        const std::size_t bar = text.find('|');
        // Under key "a" the line "a|b|c" gives "b|c"; a line without a bar is skipped.
        if (bar != std::string_view::npos && text.substr(0, bar) == key.bytes())
            return rtl::AnsiString(text.substr(bar + 1));
    }
    throw rtl::Exception(
        QStringLiteral("A mensagem \"%1\" não existe em %2.").arg(key.toUnicode(), objectName()));
}

} // namespace gul
