/*
 * Gives the package its unit table: one counted unit that registers the base report screen's class
 * by name and, when finalised, takes it out again.
 */
#include "frm/FrmUnits.h"

#include "rtl/CountedUnit.h"

#include "frm/Dadosgerrel.h"
#include "frm/ReportDirectory.h"
#include "vcl/ClassRegistry.h"

namespace frm {

namespace {

using rtl::CountedUnit;

void registerBaseReportScreen()
{
    vcl::RegisterClass<TfrmDadosGerRel>("TfrmDadosGerRel");
}

void unregisterBaseReportScreen()
{
    vcl::UnregisterClass("TfrmDadosGerRel");
    // Drops the application's chosen directory, so a later initialisation starts from the default.
    ResetReportDirectory();
}

constexpr rtl::UnitEntry kUnits[] = {
    CountedUnit<"Dadosgerrel", &registerBaseReportScreen, &unregisterBaseReportScreen>::entry(),
};

} // namespace

std::span<const rtl::UnitEntry> Units()
{
    return kUnits;
}

} // namespace frm
