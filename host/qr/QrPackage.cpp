// The package information of _qr.
#include "db/DbUnits.h"
#include "qr/QrUnits.h"
#include "rtl/PackageInfo.h"
#include "rtl/RtlUnits.h"
#include "vcl/VclUnits.h"

#include <vector>

namespace {

const char* const kRequires[] = {"_rtl", "_vcl", "_db"};
const char* const kContains[] = {"Quickrpt", "Qrdesign", "Qrddlgs"};

// The tables of the required packages come first and this package's own units last.
const std::vector<rtl::UnitEntry> kUnits =
    rtl::JoinUnitTables({rtl::Units(), vcl::Units(), db::Units(), qr::Units()});

// Must stay below kUnits: objects of one source file are initialised in order of definition, so
// the table is filled when kInfo takes it.
const rtl::PackageInfo kInfo{rtl::pfRunOnly | rtl::pfNeverBuild | rtl::pfPackageModule, kRequires,
                             kContains, kUnits};

} // namespace

RTL_PACKAGE_ENTRIES(kInfo)
