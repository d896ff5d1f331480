// The package information of _vcl.
#include "rtl/PackageInfo.h"
#include "rtl/RtlUnits.h"
#include "vcl/VclUnits.h"

#include <vector>

namespace {

const char* const kRequires[] = {"_rtl"};

// FormReader and ClassRegistry are listed here but have no entry in the vcl::Units() table.
const char* const kContains[] = {"Graphics", "Controls", "Forms",      "StdCtrls",     "ExtCtrls",
                                 "Buttons",  "Mask",     "FormReader", "ClassRegistry"};

const rtl::PackageInfo& info()
{
    // The rtl units go first because the table is kept in dependency order. Both statics are built
    // on the first call and outlive every caller.
    static const std::vector<rtl::UnitEntry> units =
        rtl::JoinUnitTables({rtl::Units(), vcl::Units()});
    static const rtl::PackageInfo packageInfo{
        rtl::pfRunOnly | rtl::pfNeverBuild | rtl::pfPackageModule, kRequires, kContains, units};
    return packageInfo;
}

} // namespace

RTL_PACKAGE_ENTRIES(info())
