/*
 * Joins codes into one marked text and splits such a text back into codes.
 */
#include "gul/CodeList.h"

#include <string_view>

namespace gul {

namespace {
constexpr char kCodeMark = '_';
}

// A code must not hold the mark itself: "A_B" is written as "_A_B_", which reads back as "A"
// alone.
rtl::AnsiString JoinCodes(const QList<rtl::AnsiString>& codes)
{
    rtl::AnsiString list;
    for (const rtl::AnsiString& code : codes) {
        list += kCodeMark;
        list += code;
        list += kCodeMark;
    }
    return list;
}

QList<rtl::AnsiString> SplitCodes(const rtl::AnsiString& list)
{
    QList<rtl::AnsiString> codes;
    std::string_view rest = list.bytes();
    for (;;) {
        const std::size_t open = rest.find(kCodeMark);
        if (open == std::string_view::npos)
            break;
        const std::size_t close = rest.find(kCodeMark, open + 1);
        if (close == std::string_view::npos)
            break;
        codes.append(rtl::AnsiString(rest.substr(open + 1, close - open - 1)));
        // The closing mark goes too, or it would open the next code. "_01__02_" leaves "_02_".
        rest.remove_prefix(close + 1);
    }
    return codes;
}

} // namespace gul
