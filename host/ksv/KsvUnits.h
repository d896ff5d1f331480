#pragma once

#include "rtl/PackageInfo.h"

#include <span>

namespace ksv {

// The units of _ksv, the module family's common package, in dependency order: Geral and Sobre.
// Neither has work of its own when it starts or ends; their pairs keep their load counts, so a
// module that initialises them counts alike with every other module of the family.
std::span<const rtl::UnitEntry> Units();

} // namespace ksv
