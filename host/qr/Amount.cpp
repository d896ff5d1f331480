/*
 * Parses decimal text into a 128-bit count of its last decimal place, adds such counts with an
 * overflow check and writes them back as text. The number of places is not stored, so amounts that
 * are added must share it and toText must be given the same one as fromDecimal.
 */
#include "qr/Amount.h"

#include <algorithm>

namespace qr {

namespace {

// Room left for the adds of a run: a single amount never comes near the 128-bit limit.
constexpr int kMostDigits = 30;

} // namespace

std::optional<Amount> Amount::fromDecimal(QStringView text, int places)
{
    qsizetype at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == u'-' || text[at] == u'+'))
        negative = text[at++] == u'-';
    Count whole = 0;
    int digits = 0;
    bool any = false;
    for (; at < text.size() && text[at].isDigit(); ++at) {
        whole = whole * 10 + text[at].digitValue();
        any = true;
        // Leading zeros are not counted, as whole is still 0 then; the 31st significant digit
        // refuses the text.
        if (whole != 0 && ++digits > kMostDigits)
            return std::nullopt;
    }
    int kept = 0;
    bool roundUp = false;
    if (at < text.size() && text[at] == u'.') {
        ++at;
        for (; at < text.size() && text[at].isDigit(); ++at) {
            any = true;
            if (kept < places) {
                whole = whole * 10 + text[at].digitValue();
                ++kept;
            } else if (kept == places) {
                // Only the first dropped digit decides: at 2 places "1.005" has reached 100 and
                // the 5 makes it 101. Later digits change nothing.
                roundUp = text[at].digitValue() >= 5;
                ++kept;
            }
        }
    }
    if (!any || at != text.size())
        return std::nullopt;
    for (; kept < places; ++kept)
        whole *= 10;
    if (roundUp)
        ++whole;
    // The sign comes last, so "-1.005" rounds away from zero to -101.
    return Amount(negative ? -whole : whole);
}

bool Amount::add(const Amount& other)
{
    Count sum = 0;
    if (__builtin_add_overflow(count_, other.count_, &sum))
        return false;
    count_ = sum;
    return true;
}

QString Amount::toText(int places, QChar decimalPoint, QChar groupSeparator) const
{
    // Digits from the last: a negative count is taken apart digit by digit, never negated.
    QString reversed;
    Count rest = count_;
    int written = 0;
    // At 2 places 123456 gives 6, 5, the point, 4, 3, 2, a separator and 1, reversed to
    // "1.234,56". A count of 5 runs on until three digits are written: "0,05".
    do {
        const int digit = static_cast<int>(rest % 10);
        rest /= 10;
        reversed += QChar(u'0' + (digit < 0 ? -digit : digit));
        ++written;
        if (written == places)
            reversed += decimalPoint;
        else if (written > places && rest != 0 && !groupSeparator.isNull() &&
                 (written - places) % 3 == 0)
            reversed += groupSeparator;
    } while (rest != 0 || written <= places);
    if (count_ < 0)
        reversed += u'-';
    std::reverse(reversed.begin(), reversed.end());
    return reversed;
}

} // namespace qr
