#pragma once

#include "rtl/PackageInfo.h"

#include <span>

namespace frm {

// The units of _frm in dependency order, each with its counted initialisation and finalisation:
// Dadosgerrel registers the base report screen with the toolkit and takes it out again, and its
// last finalisation puts the report directory back to its default.
std::span<const rtl::UnitEntry> Units();

} // namespace frm
