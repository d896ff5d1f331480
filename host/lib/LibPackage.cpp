// The package information of _lib.
#include "lib/LibUnits.h"
#include "rtl/PackageInfo.h"

namespace {

const char* const kRequires[] = {"_rtl"};

const rtl::PackageInfo kInfo{
    rtl::pfRunOnly | rtl::pfNeverBuild | rtl::pfPackageModule, kRequires, {}, lib::Units()};

} // namespace

RTL_PACKAGE_ENTRIES(kInfo)
