// The package information of _lib.
#include "lib/LibUnits.h"
#include "rtl/PackageInfo.h"
#include "rtl/RtlUnits.h"

#include <vector>

namespace {

const char* const kRequires[] = {"_rtl"};

// The run-time's units only: the package has none that do anything.
const std::vector<rtl::UnitEntry> kUnits = rtl::JoinUnitTables({rtl::Units(), lib::Units()});

const rtl::PackageInfo kInfo{
    rtl::pfRunOnly | rtl::pfNeverBuild | rtl::pfPackageModule, kRequires, {}, kUnits};

} // namespace

RTL_PACKAGE_ENTRIES(kInfo)
