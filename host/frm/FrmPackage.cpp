// The package information of _frm.
#include "rtl/PackageInfo.h"

namespace {

const char* const kRequires[] = {"_rtl", "_vcl", "_db", "_qr", "_gul"};

const rtl::PackageInfo kInfo{
    rtl::pfRunOnly | rtl::pfNeverBuild | rtl::pfPackageModule, kRequires, {}, {}};

} // namespace

RTL_PACKAGE_ENTRIES(kInfo)
