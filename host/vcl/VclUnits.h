#pragma once

#include "rtl/PackageInfo.h"

#include <span>

namespace vcl {

// The units of _vcl in dependency order, each with its counted initialisation and finalisation:
// Forms makes the application and frees it; the control units register their classes in the
// class registry and take them out again. The unit table of a package that uses _vcl joins these.
std::span<const rtl::UnitEntry> Units();

} // namespace vcl
