// The package information of _frm.
#include "frm/FrmUnits.h"
#include "gul/GulUnits.h"
#include "qr/QrUnits.h"
#include "rtl/PackageInfo.h"
#include "vcl/VclUnits.h"

#include <vector>

namespace {

const char* const kRequires[] = {"_rtl", "_vcl", "_db", "_qr", "_gul"};

const char* const kContains[] = {"Dadosgerrel"};

// The screen's definition makes components of the toolkit, the reporting kit and the host
// services, so their units, which register those classes, start first.
const std::vector<rtl::UnitEntry> kUnits =
    rtl::JoinUnitTables({vcl::Units(), qr::Units(), gul::Units(), frm::Units()});

const rtl::PackageInfo kInfo{rtl::pfRunOnly | rtl::pfNeverBuild | rtl::pfPackageModule, kRequires,
                             kContains, kUnits};

} // namespace

RTL_PACKAGE_ENTRIES(kInfo)
