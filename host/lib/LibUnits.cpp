/*
 * Supplies an empty span as the package's own unit table.
 */
#include "lib/LibUnits.h"

namespace lib {

std::span<const rtl::UnitEntry> Units()
{
    return {};
}

} // namespace lib
