#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace qr {

// An exact amount in whole units of its last decimal place (cents for money), in 128 bits: a
// total of amounts read from a database, each of which fits a 64-bit count, cannot overflow it
// in any run, and an add that would is refused rather than wrapped.
class Amount {
public:
    __extension__ typedef __int128 Count;

    constexpr Amount() = default;
    constexpr explicit Amount(Count count) : count_(count) {}

    // A plain decimal text ("-1234.567", "0.1", "15"), rounded half away from zero to `places`
    // decimals; nothing for any other text or a number too large to be held.
    static std::optional<Amount> fromDecimal(QStringView text, int places);

    Count count() const { return count_; }
    // False, leaving the amount as it was, when the sum cannot be held.
    [[nodiscard]] bool add(const Amount& other);

    // The amount with `places` decimals after `decimalPoint`, the whole part grouped in
    // threes by `groupSeparator` (none when it is null).
    QString toText(int places, QChar decimalPoint, QChar groupSeparator = QChar()) const;

    friend bool operator==(const Amount&, const Amount&) = default;

private:
    Count count_ = 0;
};

} // namespace qr
