// The package information of _gul.
#include "gul/GulUnits.h"
#include "rtl/PackageInfo.h"
#include "vcl/VclUnits.h"

#include <vector>

namespace {

const char* const kRequires[] = {"_rtl", "_vcl", "_db"};

const char* const kContains[] = {"Consiste",    "Gulvira",      "Gul_msg",    "Adoibquery",
                                 "Dbgeral",     "Pesqlista",    "Numberedit", "Dateeditplus",
                                 "Btnpesquisa", "Netconnection"};

// The toolkit's units start before ours: the classes we register go into its registry.
const std::vector<rtl::UnitEntry> kUnits = rtl::JoinUnitTables({vcl::Units(), gul::Units()});

const rtl::PackageInfo kInfo{rtl::pfRunOnly | rtl::pfNeverBuild | rtl::pfPackageModule, kRequires,
                             kContains, kUnits};

} // namespace

RTL_PACKAGE_ENTRIES(kInfo)
