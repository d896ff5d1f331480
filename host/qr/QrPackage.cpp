// The package information of _qr.
#include "qr/QrUnits.h"
#include "rtl/PackageInfo.h"

namespace {

const char* const kRequires[] = {"_rtl", "_vcl", "_db"};
const char* const kContains[] = {"Quickrpt", "Qrdesign", "Qrddlgs"};

const rtl::PackageInfo kInfo{rtl::pfRunOnly | rtl::pfNeverBuild | rtl::pfPackageModule, kRequires,
                             kContains, qr::Units()};

} // namespace

RTL_PACKAGE_ENTRIES(kInfo)
