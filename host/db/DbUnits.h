#pragma once

#include "rtl/PackageInfo.h"

#include <span>

namespace db {

// The units of _db in dependency order. None has work of its own at load; each keeps its count.
std::span<const rtl::UnitEntry> Units();

} // namespace db
