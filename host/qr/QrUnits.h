#pragma once

#include "rtl/PackageInfo.h"

#include <span>

namespace qr {

// The units of _qr in dependency order, each with its counted initialisation and finalisation:
// Qrddlgs registers the report designer dialog with the toolkit, so a form definition can make
// one, and takes it out again.
std::span<const rtl::UnitEntry> Units();

} // namespace qr
