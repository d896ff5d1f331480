#include "vcl/VclUnits.h"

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

void nothing()
{
}

void registerStandardControls()
{
    RegisterClass<TLabel>("TLabel");
    RegisterClass<TGroupBox>("TGroupBox");
    RegisterClass<TRadioButton>("TRadioButton");
    RegisterClass<TComboBox>("TComboBox");
}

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

constexpr char kGraphics[] = "Graphics";
constexpr char kControls[] = "Controls";
constexpr char kForms[] = "Forms";
constexpr char kStdCtrls[] = "StdCtrls";
constexpr char kExtCtrls[] = "ExtCtrls";
constexpr char kButtons[] = "Buttons";
constexpr char kMask[] = "Mask";

const rtl::UnitEntry kUnits[] = {
    CountedUnit<kGraphics, &nothing, &nothing>::entry(),
    CountedUnit<kControls, &nothing, &nothing>::entry(),
    CountedUnit<kForms, &CreateApplication, &DestroyApplication>::entry(),
    CountedUnit<kStdCtrls, &registerStandardControls, &unregisterStandardControls>::entry(),
    CountedUnit<kExtCtrls, &registerExtraControls, &unregisterExtraControls>::entry(),
    CountedUnit<kButtons, &registerButtons, &unregisterButtons>::entry(),
    CountedUnit<kMask, &registerMaskEdit, &unregisterMaskEdit>::entry(),
};

} // namespace

std::span<const rtl::UnitEntry> Units()
{
    return kUnits;
}

} // namespace vcl
