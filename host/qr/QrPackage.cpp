// The package information of _qr.
#include "rtl/PackageInfo.h"

namespace {

const char* const kRequires[] = {"_rtl", "_vcl", "_db"};

const rtl::PackageInfo kInfo{
    rtl::pfRunOnly | rtl::pfNeverBuild | rtl::pfPackageModule, kRequires, {}, {}};

} // namespace

RTL_PACKAGE_ENTRIES(kInfo)
