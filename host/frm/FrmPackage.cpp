// The package information of _frm.
#include "db/DbUnits.h"
#include "frm/FrmUnits.h"
#include "gul/GulUnits.h"
#include "qr/QrUnits.h"
#include "rtl/PackageInfo.h"
#include "rtl/RtlUnits.h"
#include "vcl/VclUnits.h"

#include <vector>

namespace {

const char* const kRequires[] = {"_rtl", "_vcl", "_db", "_qr", "_gul"};

const char* const kContains[] = {"Dadosgerrel"};

// Every unit the package uses, the required packages' first: the screen's definition makes
// components of the toolkit, the reporting kit and the host services, whose units register
// those classes.
const std::vector<rtl::UnitEntry> kUnits = rtl::JoinUnitTables(
    {rtl::Units(), vcl::Units(), db::Units(), qr::Units(), gul::Units(), frm::Units()});

const rtl::PackageInfo kInfo{rtl::pfRunOnly | rtl::pfNeverBuild | rtl::pfPackageModule, kRequires,
                             kContains, kUnits};

} // namespace

RTL_PACKAGE_ENTRIES(kInfo)
