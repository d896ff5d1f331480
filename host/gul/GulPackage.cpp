// The package information of _gul.
#include "db/DbUnits.h"
#include "gul/GulUnits.h"
#include "rtl/PackageInfo.h"
#include "rtl/RtlUnits.h"
#include "vcl/VclUnits.h"

#include <vector>

namespace {

const char* const kRequires[] = {"_rtl", "_vcl", "_db"};

const char* const kContains[] = {"Consiste",    "Gulvira",      "Gul_msg",    "Adoibquery",
                                 "Dbgeral",     "Pesqlista",    "Numberedit", "Dateeditplus",
                                 "Btnpesquisa", "Netconnection"};

// The required packages' units start before ours: the classes we register go into the toolkit's
// registry.
const std::vector<rtl::UnitEntry> kUnits =
    rtl::JoinUnitTables({rtl::Units(), vcl::Units(), db::Units(), gul::Units()});

const rtl::PackageInfo kInfo{rtl::pfRunOnly | rtl::pfNeverBuild | rtl::pfPackageModule, kRequires,
                             kContains, kUnits};

} // namespace

RTL_PACKAGE_ENTRIES(kInfo)
