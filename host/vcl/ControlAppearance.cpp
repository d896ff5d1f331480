/*
 * Turns a control's font and colour settings into its Qt font and palette. A change to the font
 * object makes the font the control's own and applies it; while the control follows its parent,
 * the copying goes the other way, from the Qt font into the font object. Colour is looked up
 * through the parents when asked for, and the palette is rebuilt from nothing at each change.
 */
#include "vcl/ControlAppearance.h"

#include "vcl/Graphics.h"

#include <QPalette>
#include <QScopedValueRollback>
#include <QWidget>

namespace vcl {

ControlAppearance::ControlAppearance(QWidget* control, const ControlTraits& traits,
                                     ParentAppearance parentOf)
    : control_(control), parentOf_(parentOf), parentFont_(traits.parentFont), color_(traits.color),
      parentColor_(traits.parentColor)
{
    QObject::connect(&font_, &TFont::Changed, &font_, [this] {
        if (following_)
            return;
        parentFont_ = false;
        applyFont();
    });
    if (parentFont_)
        followParentFont();
    else
        applyFont();
}

void ControlAppearance::SetParentFont(bool parentFont)
{
    if (parentFont == parentFont_)
        return;
    parentFont_ = parentFont;
    if (parentFont_) {
        // An empty QFont drops the control's own font, so that font() gives the inherited one when
        // followParentFont reads it next.
        control_->setFont(QFont());
        followParentFont();
        applyPalette();
    } else {
        applyFont();
    }
}

TColor ControlAppearance::Color() const
{
    if (parentColor_) {
        // Goes up parent by parent until one has its own colour; with no parent control, the
        // stored colour answers.
        if (const ControlAppearance* parent = parentOf_(control_))
            return parent->Color();
    }
    return color_;
}

void ControlAppearance::SetColor(TColor color)
{
    color_ = color;
    colorSet_ = true;
    parentColor_ = false;
    applyPalette();
}

void ControlAppearance::SetParentColor(bool parentColor)
{
    parentColor_ = parentColor;
    applyPalette();
}

void ControlAppearance::ParentFontChanged()
{
    if (parentFont_)
        followParentFont();
}

void ControlAppearance::followParentFont()
{
    // A Changed raised during Follow would otherwise count as the control's own font and end the
    // following.
    const QScopedValueRollback following(following_, true);
    font_.Follow(control_->font());
}

void ControlAppearance::applyFont()
{
    control_->setFont(font_.ToQFont());
    applyPalette();
}

void ControlAppearance::applyPalette()
{
    QPalette palette; // no role set: each role follows the parent's
    // The colour from the traits is reported by Color() but not painted until SetColor has been
    // called.
    if (colorSet_ && !parentColor_)
        palette.setColor(control_->backgroundRole(), ToQColor(color_));
    if (!parentFont_ && font_.Color() != clWindowText) {
        const QColor text = ToQColor(font_.Color());
        // The Disabled group stays unset, so a disabled control keeps the inherited greyed text.
        for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
            palette.setColor(QPalette::Active, role, text);
            palette.setColor(QPalette::Inactive, role, text);
        }
    }
    control_->setPalette(palette);
    control_->setAutoFillBackground(colorSet_ && !parentColor_);
}

} // namespace vcl
