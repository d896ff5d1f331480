/*
 * Keeps the three units in one constant table, the dialog's last, and returns a view valid for the
 * whole program.
 */
#include "qr/QrUnits.h"

#include "qr/TReportDesignerDialog.h"
#include "rtl/CountedUnit.h"
#include "vcl/ClassUnit.h"

namespace qr {

namespace {

using rtl::CountedUnit;

constexpr rtl::UnitEntry kUnits[] = {
    CountedUnit<"Quickrpt">::entry(),
    CountedUnit<"Qrdesign">::entry(),
    vcl::ClassUnit<"Qrddlgs", TReportDesignerDialog>::entry(),
};

} // namespace

std::span<const rtl::UnitEntry> Units()
{
    return kUnits;
}

} // namespace qr
