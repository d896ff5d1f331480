#pragma once

#include "vcl/PlaceAndSize.h"

class QWidget;

namespace vcl {

// A control's place and size in its parent, in pixels.
class ControlGeometry {
public:
    explicit ControlGeometry(QWidget* control) : control_(control) {}

    KSV_PLACE_AND_SIZE

private:
    QWidget* control_;
};

} // namespace vcl
