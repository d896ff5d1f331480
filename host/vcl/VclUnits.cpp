/*
 * Ties the toolkit's classes and its application object to the loading of units. Each entry of the
 * table pairs a start routine with the one that undoes it, and the control units use theirs to put
 * classes into the registry by name and take them out again.
 */
#include "vcl/VclUnits.h"

#include "rtl/CountedUnit.h"
#include "vcl/ClassRegistry.h"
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

void registerStandardControls()
{
    RegisterClass<TLabel>("TLabel");
    RegisterClass<TGroupBox>("TGroupBox");
    RegisterClass<TRadioButton>("TRadioButton");
    RegisterClass<TComboBox>("TComboBox");
}

// The names must match those in registerStandardControls, or a class would stay registered after
// its unit is finalised.
void unregisterStandardControls()
{
    for (const char* name : {"TLabel", "TGroupBox", "TRadioButton", "TComboBox"})
        UnregisterClass(name);
}

void registerExtraControls()
{
    RegisterClass<TPanel>("TPanel");
    RegisterClass<TBevel>("TBevel");
}

void unregisterExtraControls()
{
    UnregisterClass("TPanel");
    UnregisterClass("TBevel");
}

void registerButtons()
{
    RegisterClass<TSpeedButton>("TSpeedButton");
}

void unregisterButtons()
{
    UnregisterClass("TSpeedButton");
}

void registerMaskEdit()
{
    RegisterClass<TCustomMaskEdit>("TCustomMaskEdit");
}

void unregisterMaskEdit()
{
    UnregisterClass("TCustomMaskEdit");
}

// These are named arrays because a string literal cannot be a template argument, while an array
// with static storage can.
constexpr char kGraphics[] = "Graphics";
constexpr char kControls[] = "Controls";
constexpr char kForms[] = "Forms";
constexpr char kStdCtrls[] = "StdCtrls";
constexpr char kExtCtrls[] = "ExtCtrls";
constexpr char kButtons[] = "Buttons";
constexpr char kMask[] = "Mask";

// The order matters: Forms creates the application before the control units register their
// classes. Graphics and Controls supply no routines of their own.
const rtl::UnitEntry kUnits[] = {
    rtl::CountedUnit<kGraphics>::entry(),
    rtl::CountedUnit<kControls>::entry(),
    rtl::CountedUnit<kForms, &CreateApplication, &DestroyApplication>::entry(),
    rtl::CountedUnit<kStdCtrls, &registerStandardControls, &unregisterStandardControls>::entry(),
    rtl::CountedUnit<kExtCtrls, &registerExtraControls, &unregisterExtraControls>::entry(),
    rtl::CountedUnit<kButtons, &registerButtons, &unregisterButtons>::entry(),
    rtl::CountedUnit<kMask, &registerMaskEdit, &unregisterMaskEdit>::entry(),
};

} // namespace

// The span views a static array, so callers may keep it.
std::span<const rtl::UnitEntry> Units()
{
    return kUnits;
}

} // namespace vcl
