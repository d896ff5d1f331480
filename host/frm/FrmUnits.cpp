#include "frm/FrmUnits.h"

#include "frm/Dadosgerrel.h"
#include "frm/ReportDirectory.h"
#include "vcl/ClassRegistry.h"

namespace frm {

namespace {

// Only the first initialisation and the finalisation that balances it do the unit's work.
template <const char* Name, void (*Start)(), void (*Stop)()> class CountedUnit {
public:
    static void initialization()
    {
        if (count_.enter())
            Start();
    }
    static void finalization()
    {
        if (count_.leave())
            Stop();
    }
    static constexpr rtl::UnitEntry entry() { return {Name, &initialization, &finalization}; }

private:
    static inline rtl::UnitLoadCount count_;
};

void registerBaseReportScreen()
{
    vcl::RegisterClass<TfrmDadosGerRel>("TfrmDadosGerRel");
}

void unregisterBaseReportScreen()
{
    vcl::UnregisterClass("TfrmDadosGerRel");
    ResetReportDirectory();
}

constexpr char kDadosgerrel[] = "Dadosgerrel";

constexpr rtl::UnitEntry kUnits[] = {
    CountedUnit<kDadosgerrel, &registerBaseReportScreen, &unregisterBaseReportScreen>::entry(),
};

} // namespace

std::span<const rtl::UnitEntry> Units()
{
    return kUnits;
}

} // namespace frm
