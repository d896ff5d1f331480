#pragma once

#include "vcl/ControlTraits.h"
#include "vcl/TFont.h"
#include "vcl/Types.h"

class QWidget;

namespace vcl {

// A control's font and colour, each following the parent control's until the control is given
// its own (ParentFont, ParentColor). The font's colour is the colour of the control's text.
class ControlAppearance {
public:
    // The appearance of the parent control of `control`, or null where its parent is no control.
    using ParentAppearance = const ControlAppearance* (*)(const QWidget* control);

    ControlAppearance(QWidget* control, const ControlTraits& traits, ParentAppearance parentOf);
    ControlAppearance(const ControlAppearance&) = delete;
    ControlAppearance& operator=(const ControlAppearance&) = delete;

    TFont* Font() { return &font_; }
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool parentFont);
    TColor Color() const;
    void SetColor(TColor color);
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool parentColor);

    // The control's Qt font changed, or its parent: a control that follows its parent's font
    // takes it again.
    void ParentFontChanged();

private:
    void followParentFont();
    void applyFont();
    void applyPalette();

    QWidget* control_;
    ParentAppearance parentOf_;
    TFont font_;
    bool parentFont_;
    bool following_ = false;
    TColor color_;
    bool parentColor_;
    bool colorSet_ = false;
};

} // namespace vcl
