// The package information of _db.
#include "rtl/PackageInfo.h"

namespace {

const char* const kRequires[] = {"_rtl"};

const char* const kContains[] = {"DbTypes",   "EDatabaseError", "SqlPlaceholders", "TParam",
                                 "TParams",   "TFieldDef",      "TField",          "TDataSet",
                                 "TSqlQuery", "TDataSource"};

const rtl::PackageInfo kInfo{
    rtl::pfRunOnly | rtl::pfNeverBuild | rtl::pfPackageModule, kRequires, kContains, {}};

} // namespace

RTL_PACKAGE_ENTRIES(kInfo)
