#pragma once

#include "vcl/Types.h"

#include <QColor>

namespace vcl {

// The Qt colour a TColor shows as; system colours come from the application's palette.
QColor ToQColor(TColor color);

} // namespace vcl
