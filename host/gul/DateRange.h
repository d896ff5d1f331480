#pragma once

namespace gul {

class TDateEditPlus;

// The two date edits of a range (TDateEditPlus::Range): the one the Tab key reaches first, then
// the other.
struct DateRange {
    TDateEditPlus* first = nullptr;
    TDateEditPlus* last = nullptr;
};

} // namespace gul
