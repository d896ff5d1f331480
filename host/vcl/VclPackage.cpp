// The package information of _vcl.
#include "rtl/PackageInfo.h"
#include "vcl/VclUnits.h"

namespace {

const char* const kRequires[] = {"_rtl"};
const char* const kContains[] = {"Graphics", "Controls", "Forms",      "StdCtrls",     "ExtCtrls",
                                 "Buttons",  "Mask",     "FormReader", "ClassRegistry"};

const rtl::PackageInfo kInfo{rtl::pfRunOnly | rtl::pfNeverBuild | rtl::pfPackageModule, kRequires,
                             kContains, vcl::Units()};

} // namespace

RTL_PACKAGE_ENTRIES(kInfo)
