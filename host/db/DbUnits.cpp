/*
 * Holds the package's unit entries in one constant table, given out as a span that stays valid for
 * the whole run.
 */
#include "db/DbUnits.h"

#include "rtl/CountedUnit.h"

namespace db {

namespace {

using rtl::CountedUnit;

const rtl::UnitEntry kUnits[] = {
    CountedUnit<"DbTypes">::entry(),   CountedUnit<"TParams">::entry(),
    CountedUnit<"TField">::entry(),    CountedUnit<"TDataSet">::entry(),
    CountedUnit<"TSqlQuery">::entry(), CountedUnit<"TDataSource">::entry(),
};

} // namespace

std::span<const rtl::UnitEntry> Units()
{
    return kUnits;
}

} // namespace db
