#include "rtl/PackageInfo.h"

namespace rtl {

std::vector<UnitEntry> JoinUnitTables(std::initializer_list<std::span<const UnitEntry>> tables)
{
    std::vector<UnitEntry> joined;
    for (const auto& table : tables)
        joined.insert(joined.end(), table.begin(), table.end());
    return joined;
}

void InitializeUnits(const PackageInfo& info)
{
    for (const UnitEntry& unit : info.units) {
        if (unit.initialization)
            unit.initialization();
    }
}

void FinalizeUnits(const PackageInfo& info)
{
    for (auto unit = info.units.rbegin(); unit != info.units.rend(); ++unit) {
        if (unit->finalization)
            unit->finalization();
    }
}

} // namespace rtl
