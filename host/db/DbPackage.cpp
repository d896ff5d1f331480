// The package information of _db.
#include "db/DbUnits.h"
#include "rtl/PackageInfo.h"
#include "rtl/RtlUnits.h"

#include <vector>

namespace {

const char* const kRequires[] = {"_rtl"};

// Kept by hand apart from db::Units(), whose names all appear here; ConnectionName, for one, has
// no entry there.
const char* const kContains[] = {"ConnectionName",  "DbTypes",  "EDatabaseError", "SqlLexer",
                                 "SqlPlaceholders", "TParam",   "TParams",        "TFieldDef",
                                 "TField",          "TDataSet", "TSqlQuery",      "TDataSource"};

const rtl::PackageInfo& info()
{
    // Both statics are built once, on the first call; this one comes first because packageInfo is
    // initialized from it.
    static const std::vector<rtl::UnitEntry> units =
        rtl::JoinUnitTables({rtl::Units(), db::Units()});
    static const rtl::PackageInfo packageInfo{
        rtl::pfRunOnly | rtl::pfNeverBuild | rtl::pfPackageModule, kRequires, kContains, units};
    return packageInfo;
}

} // namespace

RTL_PACKAGE_ENTRIES(info())
