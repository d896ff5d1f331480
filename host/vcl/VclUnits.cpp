/*
 * Lists the toolkit's units in one constant table, tying the Forms unit to creating and destroying
 * the application and the control units to their classes.
 */
#include "vcl/VclUnits.h"

#include "rtl/CountedUnit.h"
#include "vcl/ClassUnit.h"
#include "vcl/TApplication.h"
#include "vcl/TBevel.h"
#include "vcl/TComboBox.h"
#include "vcl/TCustomMaskEdit.h"
#include "vcl/TGroupBox.h"
#include "vcl/TLabel.h"
#include "vcl/TPanel.h"
#include "vcl/TRadioButton.h"
#include "vcl/TSpeedButton.h"

namespace vcl {

namespace {

using rtl::CountedUnit;

// Keep a new unit behind those it depends on.
const rtl::UnitEntry kUnits[] = {
    CountedUnit<"Graphics">::entry(),
    CountedUnit<"Controls">::entry(),
    CountedUnit<"Forms", &CreateApplication, &DestroyApplication>::entry(),
    ClassUnit<"StdCtrls", TLabel, TGroupBox, TRadioButton, TComboBox>::entry(),
    ClassUnit<"ExtCtrls", TPanel, TBevel>::entry(),
    ClassUnit<"Buttons", TSpeedButton>::entry(),
    ClassUnit<"Mask", TCustomMaskEdit>::entry(),
};

} // namespace

std::span<const rtl::UnitEntry> Units()
{
    // The span refers to static storage and stays valid after the call.
    return kUnits;
}

} // namespace vcl
