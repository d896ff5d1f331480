/*
 * Holds the library's unit table, one CountedUnit entry per name, and hands it out as a span over
 * the static array, without a copy.
 */
#include "db/DbUnits.h"

#include "rtl/CountedUnit.h"

namespace db {

namespace {
// Named arrays, because a string literal cannot itself be a template argument.
constexpr char kDbTypes[] = "DbTypes";
constexpr char kParams[] = "TParams";
constexpr char kFields[] = "TField";
constexpr char kDataSet[] = "TDataSet";
constexpr char kSqlQuery[] = "TSqlQuery";
constexpr char kDataSource[] = "TDataSource";

const rtl::UnitEntry kUnits[] = {
    rtl::CountedUnit<kDbTypes>::entry(),  rtl::CountedUnit<kParams>::entry(),
    rtl::CountedUnit<kFields>::entry(),   rtl::CountedUnit<kDataSet>::entry(),
    rtl::CountedUnit<kSqlQuery>::entry(), rtl::CountedUnit<kDataSource>::entry(),
};
} // namespace

std::span<const rtl::UnitEntry> Units()
{
    return kUnits;
}

} // namespace db
