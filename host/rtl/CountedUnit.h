#pragma once

#include "rtl/PackageInfo.h"

#include <algorithm>
#include <cstddef>

namespace rtl {

// A unit's name as a template argument, written as the literal itself: CountedUnit<"Forms">.
template <std::size_t N> struct UnitName {
    constexpr UnitName(const char (&text)[N]) { std::copy_n(text, N, chars); }
    char chars[N];
};

// The work of a unit that has none.
inline void NoUnitWork()
{
}

// One unit's entry in a unit table: its work runs only at the first initialisation (Start) and at
// the finalisation that balances it (Stop); every other call only counts. A unit without work of
// its own passes NoUnitWork for both.
template <UnitName Name, void (*Start)() = &NoUnitWork, void (*Stop)() = &NoUnitWork>
class CountedUnit {
public:
    static void initialization()
    {
        if (count_.enter())
            Start();
    }
    static void finalization()
    {
        if (count_.leave())
            Stop();
    }
    static constexpr UnitEntry entry() { return {Name.chars, &initialization, &finalization}; }
    static int loadCount() { return count_.value(); }

private:
    static inline UnitLoadCount count_;
};

} // namespace rtl
