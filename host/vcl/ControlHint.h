#pragma once

#include "rtl/AnsiString.h"

class QWidget;

namespace vcl {

// A control's hint and whether it shows, which by default follows the parent control's
// ShowHint (ParentShowHint).
class ControlHint {
public:
    explicit ControlHint(QWidget* control) : control_(control) {}

    rtl::AnsiString Hint() const { return hint_; }
    void SetHint(const rtl::AnsiString& hint);
    bool ShowHint() const;
    void SetShowHint(bool showHint);
    bool ParentShowHint() const { return parentShowHint_; }
    void SetParentShowHint(bool parentShowHint);

    // True when the control's tool tip is kept back: its hints are off, or the application's.
    bool HoldsBackToolTip() const;

private:
    QWidget* control_;
    rtl::AnsiString hint_;
    bool showHint_ = false;
    bool parentShowHint_ = true;
};

} // namespace vcl
