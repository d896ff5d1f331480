/*
 * Lists the units of _rtl in one constant table, each entry made by CountedUnit from a name.
 */
#include "rtl/RtlUnits.h"

#include "rtl/CountedUnit.h"

namespace rtl {

namespace {
// Arrays with static storage, because a string literal cannot itself be a template argument.
constexpr char kAnsiString[] = "AnsiString";
constexpr char kDateTime[] = "TDateTime";
constexpr char kException[] = "Exception";
constexpr char kPackageInfo[] = "PackageInfo";
constexpr char kPackageLoader[] = "PackageLoader";

const UnitEntry kUnits[] = {
    CountedUnit<kAnsiString>::entry(),    CountedUnit<kDateTime>::entry(),
    CountedUnit<kException>::entry(),     CountedUnit<kPackageInfo>::entry(),
    CountedUnit<kPackageLoader>::entry(),
};
} // namespace

std::span<const UnitEntry> Units()
{
    return kUnits;
}

} // namespace rtl
