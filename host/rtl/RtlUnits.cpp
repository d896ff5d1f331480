/*
 * Builds the run-time library's unit table, whose entries only count loads.
 */
#include "rtl/RtlUnits.h"

#include "rtl/CountedUnit.h"

namespace rtl {

namespace {

const UnitEntry kUnits[] = {
    CountedUnit<"AnsiString">::entry(),    CountedUnit<"TDateTime">::entry(),
    CountedUnit<"Exception">::entry(),     CountedUnit<"PackageInfo">::entry(),
    CountedUnit<"PackageLoader">::entry(),
};

} // namespace

std::span<const UnitEntry> Units()
{
    // The span stays valid because the array is static.
    return kUnits;
}

} // namespace rtl
