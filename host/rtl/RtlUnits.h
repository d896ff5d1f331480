#pragma once

#include "rtl/PackageInfo.h"

#include <span>

namespace rtl {

// The units of _rtl in dependency order. None has work of its own at load; each keeps its count.
std::span<const UnitEntry> Units();

} // namespace rtl
