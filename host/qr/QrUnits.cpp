/*
 * Builds the constant table of the package's units and hands it out as a view; the last unit
 * carries the hooks that register and unregister the dialog class.
 */
#include "qr/QrUnits.h"

#include "rtl/CountedUnit.h"

#include "qr/TReportDesignerDialog.h"

#include "vcl/ClassRegistry.h"

namespace qr {

namespace {

using rtl::CountedUnit;

void registerDesignerDialog()
{
    vcl::RegisterClass<TReportDesignerDialog>("TReportDesignerDialog");
}

void unregisterDesignerDialog()
{
    vcl::UnregisterClass("TReportDesignerDialog");
}

// Named arrays, because a string literal cannot be a template argument.
constexpr char kQuickrpt[] = "Quickrpt";
constexpr char kQrdesign[] = "Qrdesign";
constexpr char kQrddlgs[] = "Qrddlgs";

constexpr rtl::UnitEntry kUnits[] = {
    CountedUnit<kQuickrpt>::entry(),
    CountedUnit<kQrdesign>::entry(),
    CountedUnit<kQrddlgs, &registerDesignerDialog, &unregisterDesignerDialog>::entry(),
};

} // namespace

std::span<const rtl::UnitEntry> Units()
{
    // The table has static storage, so the span stays valid after the return.
    return kUnits;
}

} // namespace qr
