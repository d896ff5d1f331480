#pragma once

#include "vcl/Types.h"

#include <Qt>

namespace vcl {

// How a kind of control starts out.
struct ControlTraits {
    // Takes the focus and has a place in its parent's tab order (the platform's windowed
    // control); a graphic control (a label, a bevel, a speed button) never takes the focus.
    bool windowed = true;
    bool tabStop = true;
    // Its focus while TabStop is off: reached by a click, skipped by the Tab key.
    Qt::FocusPolicy untabbedFocus = Qt::ClickFocus;
    TColor color = clBtnFace;
    bool parentColor = true;
    bool parentFont = true;
    // Raises OnClick itself, from its own Qt signal, rather than from a mouse click on it.
    bool clicksItself = false;
    // A form: the controls below it stand in it (ControlCommon::FormOf).
    bool form = false;
};

} // namespace vcl
