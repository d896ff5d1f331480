#pragma once

#include "rtl/PackageInfo.h"

namespace rtl {

// The work of a unit that has none.
inline void NoUnitWork()
{
}

// One unit's entry in a unit table: its work runs only at the first initialisation (Start) and at
// the finalisation that balances it (Stop); every other call only counts. A unit without work of
// its own passes NoUnitWork for both.
template <const char* Name, void (*Start)() = &NoUnitWork, void (*Stop)() = &NoUnitWork>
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
    static constexpr UnitEntry entry() { return {Name, &initialization, &finalization}; }
    static int loadCount() { return count_.value(); }

private:
    static inline UnitLoadCount count_;
};

} // namespace rtl
