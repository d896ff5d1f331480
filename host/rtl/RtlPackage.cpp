// The package information of _rtl itself: the run-time library requires nothing.
#include "rtl/PackageInfo.h"
#include "rtl/RtlUnits.h"

namespace {

const char* const kContains[] = {"AnsiString",    "TDateTime",   "Exception", "PackageInfo",
                                 "PackageLoader", "CountedUnit", "RtlUnits"};

const rtl::PackageInfo kInfo{
    rtl::pfRunOnly | rtl::pfNeverBuild | rtl::pfPackageModule, {}, kContains, rtl::Units()};

} // namespace

RTL_PACKAGE_ENTRIES(kInfo)
