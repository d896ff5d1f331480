#include "ksv/KsvUnits.h"

#include "rtl/CountedUnit.h"

namespace ksv {

namespace {

// Geral and Sobre have no work at load: their pairs only keep their counts.
using rtl::CountedUnit;

constexpr rtl::UnitEntry kUnits[] = {
    CountedUnit<"Geral">::entry(),
    CountedUnit<"Sobre">::entry(),
};

} // namespace

std::span<const rtl::UnitEntry> Units()
{
    return kUnits;
}

} // namespace ksv
