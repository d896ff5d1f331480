#pragma once

#include "rtl/PackageInfo.h"

#include <span>

namespace gul {

// The units of _gul in dependency order, each with its counted initialisation and finalisation:
// the component classes are registered with the toolkit while their unit is initialised, and the
// host's signed-in state and the lookup's chooser go back to their start when theirs finalises.
std::span<const rtl::UnitEntry> Units();

} // namespace gul
