#pragma once

#include "rtl/PackageInfo.h"

#include <span>

namespace lib {

// The units of _lib: none. Modules require the package and use nothing of it, so a module's
// unit table may join this one like any other package's.
std::span<const rtl::UnitEntry> Units();

} // namespace lib
