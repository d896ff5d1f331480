#include "qr/QrUnits.h"

#include "qr/TReportDesignerDialog.h"

#include "vcl/ClassRegistry.h"

namespace qr {

namespace {

// One unit's pair: `start` runs at its first initialisation, `stop` at the finalisation that
// balances it; every other call only counts. The tag gives each unit a count of its own.
template <typename Tag, void (*start)(), void (*stop)()> struct CountedUnit {
    static inline rtl::UnitLoadCount count;

    static void initialization()
    {
        if (count.enter())
            start();
    }
    static void finalization()
    {
        if (count.leave())
            stop();
    }
};

void nothing()
{
}

void registerDesignerDialog()
{
    vcl::RegisterClass<TReportDesignerDialog>("TReportDesignerDialog");
}

void unregisterDesignerDialog()
{
    vcl::UnregisterClass("TReportDesignerDialog");
}

using QuickrptUnit = CountedUnit<struct Quickrpt, &nothing, &nothing>;
using QrdesignUnit = CountedUnit<struct Qrdesign, &nothing, &nothing>;
using QrddlgsUnit = CountedUnit<struct Qrddlgs, &registerDesignerDialog, &unregisterDesignerDialog>;

template <typename Unit> constexpr rtl::UnitEntry entry(const char* name)
{
    return {name, &Unit::initialization, &Unit::finalization};
}

constexpr rtl::UnitEntry kUnits[] = {
    entry<QuickrptUnit>("Quickrpt"),
    entry<QrdesignUnit>("Qrdesign"),
    entry<QrddlgsUnit>("Qrddlgs"),
};

} // namespace

std::span<const rtl::UnitEntry> Units()
{
    return kUnits;
}

} // namespace qr
