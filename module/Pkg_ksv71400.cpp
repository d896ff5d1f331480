#include "module/Pkg_ksv71400.h"

#include "db/DbUnits.h"
#include "frm/FrmUnits.h"
#include "gul/GulUnits.h"
#include "ksv/KsvUnits.h"
#include "lib/LibUnits.h"
#include "qr/QrUnits.h"
#include "rtl/RtlUnits.h"
#include "screen/Cli_ksv71400.h"
#include "vcl/VclUnits.h"

#include <vector>

namespace Pkg_ksv71400 {

namespace {

// In stored order: what the module uses of each is the host's contract with it.
const char* const kRequires[] = {"_gul", "_rtl", "_qr", "_lib", "_ksv", "_frm", "_db", "_vcl"};

const char* const kContains[] = {"Pkg_ksv71400", "Cli_ksv71400", "SysInit"};

rtl::UnitLoadCount loadCount;

void startUp()
{
    // The run-time's module start-up unit has no work of its own here: mapping the file already
    // registered it with the loader.
}

const rtl::UnitEntry kOwnUnits[] = {
    {"SysInit", &startUp, &startUp},
    {"Pkg_ksv71400", &Initialization, &Finalization},
    {"Cli_ksv71400", &Cli_ksv71400::Initialization, &Cli_ksv71400::Finalization},
};

const std::vector<rtl::UnitEntry>& unitTable()
{
    // Dependency order, the screen unit last.
    static const std::vector<rtl::UnitEntry> table = rtl::JoinUnitTables({
        rtl::Units(),
        vcl::Units(),
        db::Units(),
        qr::Units(),
        gul::Units(),
        frm::Units(),
        lib::Units(),
        ksv::Units(),
        kOwnUnits,
    });
    return table;
}

} // namespace

const rtl::PackageInfo& PackageInfoTable()
{
    static const rtl::PackageInfo info{rtl::pfRunOnly | rtl::pfNeverBuild | rtl::pfPackageModule,
                                       kRequires, kContains, unitTable()};
    return info;
}

void Initialize()
{
    rtl::InitializeUnits(PackageInfoTable());
}

void Finalize()
{
    rtl::FinalizeUnits(PackageInfoTable());
}

void Initialization()
{
    loadCount.enter();
}

void Finalization()
{
    loadCount.leave();
}

} // namespace Pkg_ksv71400

extern "C" __attribute__((visibility("default"))) const rtl::PackageInfo* GetPackageInfoTable()
{
    return &Pkg_ksv71400::PackageInfoTable();
}

extern "C" __attribute__((visibility("default"))) void Initialize()
{
    Pkg_ksv71400::Initialize();
}

extern "C" __attribute__((visibility("default"))) void Finalize()
{
    Pkg_ksv71400::Finalize();
}
