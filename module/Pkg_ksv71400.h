#pragma once

#include "rtl/PackageInfo.h"

// The package unit of PKG_KSV71400: its package information and the routines behind the loader
// entries GetPackageInfoTable, Initialize and Finalize.
namespace Pkg_ksv71400 {

// The package information, with the unit table of every unit the module uses, the screen unit
// last.
const rtl::PackageInfo& PackageInfoTable();

// Initialise the unit table in order; finalise it in reverse.
void Initialize();
void Finalize();

// The package unit's own counted pair; its initialisation is the module's start.
void Initialization();
void Finalization();

} // namespace Pkg_ksv71400
