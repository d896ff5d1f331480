#pragma once

#include "rtl/CountedUnit.h"
#include "vcl/ClassRegistry.h"

namespace vcl {

// The unit-table entry of a unit whose work is its classes: at the unit's first initialisation
// each joins Classes() under its name without the namespace (RegisterClass with the usual
// factory), at the finalisation that balances it each is taken out again.
//
//   vcl::ClassUnit<"StdCtrls", TLabel, TGroupBox, TRadioButton, TComboBox>::entry()
template <rtl::UnitName Name, typename... Classes> class ClassUnit {
public:
    static constexpr rtl::UnitEntry entry()
    {
        return rtl::CountedUnit<Name, &add, &remove>::entry();
    }

private:
    static void add() { (RegisterClass<Classes>(ShortClassName(&Classes::staticMetaObject)), ...); }
    static void remove() { (UnregisterClass(ShortClassName(&Classes::staticMetaObject)), ...); }
};

} // namespace vcl
