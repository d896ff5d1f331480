#include "rtl/PackageInfo.h"

namespace rtl {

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
