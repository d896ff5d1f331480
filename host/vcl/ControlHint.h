#pragma once

#include "rtl/AnsiString.h"

class QWidget;

namespace vcl {

// A control's hint and whether it shows, which by default follows the parent control's
// ShowHint (ParentShowHint).
class ControlHint {
public:
    // The hint of the parent control of `control`, or null where its parent is no control.
    using ParentHint = const ControlHint* (*)(const QWidget* control);

    ControlHint(QWidget* control, ParentHint parentOf) : control_(control), parentOf_(parentOf) {}

    rtl::AnsiString Hint() const { return hint_; }
    void SetHint(const rtl::AnsiString& hint);
    bool ShowHint() const;
    void SetShowHint(bool showHint);
    bool ParentShowHint() const { return parentShowHint_; }
    void SetParentShowHint(bool parentShowHint);

    // True when the control's tool tip is kept back: its hints are off, or the application's
    // (ApplicationServices::ShowHint).
    bool HoldsBackToolTip() const;

private:
    QWidget* control_;
    ParentHint parentOf_;
    rtl::AnsiString hint_;
    bool showHint_ = false;
    bool parentShowHint_ = true;
};

} // namespace vcl
