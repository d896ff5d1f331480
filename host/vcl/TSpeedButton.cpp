/*
 * Shows one image out of a strip of equal-width glyphs and turns clicks into the control's click
 * event. Changing the glyph or the count rebuilds the icon with a normal image and, if the strip
 * has one, a disabled image, between which Qt then chooses. CurrentGlyph makes the same choice for
 * callers.
 */
#include "vcl/TSpeedButton.h"

#include "vcl/EventGuard.h"

#include <QIcon>
#include <QPixmap>

namespace vcl {

namespace {
constexpr int kDisabledGlyph = 1;
constexpr int kMaximumGlyphs = 4;

ControlTraits speedButtonTraits()
{
    ControlTraits traits;
    traits.windowed = false;
    traits.clicksItself = true;
    return traits;
}
} // namespace

TSpeedButton::TSpeedButton(QWidget* parent)
    : QToolButton(parent), common_(this, speedButtonTraits())
{
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    connect(this, &QAbstractButton::clicked, this,
            [this] { RunGuarded([this] { common_.Click(); }); });
}

rtl::AnsiString TSpeedButton::Caption() const
{
    return rtl::AnsiString::fromUnicode(text());
}

void TSpeedButton::SetCaption(const rtl::AnsiString& caption)
{
    setText(caption.toUnicode());
    setToolButtonStyle(caption.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
}

void TSpeedButton::SetGlyph(const TBitmap& glyph)
{
    glyph_ = glyph;
    updateIcon();
}

void TSpeedButton::SetNumGlyphs(int count)
{
    // A count of 0 becomes 1 and 6 becomes 4, so the divisions by numGlyphs_ never meet zero.
    numGlyphs_ = qBound(1, count, kMaximumGlyphs);
    updateIcon();
}

QImage TSpeedButton::CurrentGlyph() const
{
    if (!isEnabled() && numGlyphs_ > kDisabledGlyph)
        return glyphImage(kDisabledGlyph);
    return glyphImage(0);
}

QImage TSpeedButton::glyphImage(int index) const
{
    if (glyph_.isEmpty())
        return {};
    // A 64-pixel strip of 4 gives a width of 16, and index 1 copies columns 16 to 31.
    const int width = glyph_.width() / numGlyphs_;
    return glyph_.transparentImage().copy(index * width, 0, width, glyph_.height());
}

void TSpeedButton::updateIcon()
{
    if (glyph_.isEmpty()) {
        setIcon(QIcon());
        return;
    }
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(glyphImage(0)), QIcon::Normal);
    // Without a second image Qt derives the disabled look from the normal one.
    if (numGlyphs_ > kDisabledGlyph)
        icon.addPixmap(QPixmap::fromImage(glyphImage(kDisabledGlyph)), QIcon::Disabled);
    setIcon(icon);
    setIconSize(QSize(glyph_.width() / numGlyphs_, glyph_.height()));
}

} // namespace vcl
