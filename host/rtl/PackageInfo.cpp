#include "rtl/PackageInfo.h"

namespace rtl {

std::vector<UnitEntry> JoinUnitTables(std::initializer_list<std::span<const UnitEntry>> tables)
{
    std::vector<UnitEntry> joined;
    for (const auto& table : tables)
        joined.insert(joined.end(), table.begin(), table.end());
    return joined;
}

namespace {

void finalizeInReverse(std::span<const UnitEntry> units)
{
    for (auto unit = units.rbegin(); unit != units.rend(); ++unit) {
        if (unit->finalization)
            unit->finalization();
    }
}

} // namespace

void InitializeUnits(const PackageInfo& info)
{
    // A unit whose initialisation throws has already counted itself in, so it is finalised with
    // the units before it: every count is back where it was and a later load starts fresh.
    std::size_t started = 0;
    try {
        for (const UnitEntry& unit : info.units) {
            ++started;
            if (unit.initialization)
                unit.initialization();
        }
    } catch (...) {
        finalizeInReverse(info.units.first(started));
        throw;
    }
}

void FinalizeUnits(const PackageInfo& info)
{
    finalizeInReverse(info.units);
}

} // namespace rtl
