// The package information of _ksv.
#include "ksv/KsvUnits.h"
#include "rtl/PackageInfo.h"
#include "rtl/RtlUnits.h"
#include "vcl/VclUnits.h"

#include <vector>

namespace {

const char* const kRequires[] = {"_rtl", "_vcl"};

const char* const kContains[] = {"Geral", "Sobre"};

// Sobre shows its box through the toolkit's application, so the toolkit's units start first.
const std::vector<rtl::UnitEntry> kUnits =
    rtl::JoinUnitTables({rtl::Units(), vcl::Units(), ksv::Units()});

const rtl::PackageInfo kInfo{rtl::pfRunOnly | rtl::pfNeverBuild | rtl::pfPackageModule, kRequires,
                             kContains, kUnits};

} // namespace

RTL_PACKAGE_ENTRIES(kInfo)
