#pragma once

#include <optional>

namespace gul {

class TDateEditPlus;

// The two date edits of a range: the one the Tab key reaches first, then the other.
struct DateRange {
    TDateEditPlus* first = nullptr;
    TDateEditPlus* last = nullptr;
};

// The range `edit` belongs to: the date edits of its group (its parent), when there are exactly
// two, in tab order, and both take typing (shown, enabled, not read-only). Nothing when the edit
// stands alone in its group, shares it with more than one other, or the other does not take
// typing.
std::optional<DateRange> DateRangeOf(const TDateEditPlus& edit);

} // namespace gul
