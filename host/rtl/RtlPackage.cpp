// The package information of _rtl itself: the run-time library requires nothing.
#include "rtl/PackageInfo.h"

namespace {

const char* const kContains[] = {"AnsiString", "TDateTime", "Exception", "PackageInfo",
                                 "PackageLoader"};

const rtl::PackageInfo kInfo{
    rtl::pfRunOnly | rtl::pfNeverBuild | rtl::pfPackageModule, {}, kContains, {}};

} // namespace

RTL_PACKAGE_ENTRIES(kInfo)
