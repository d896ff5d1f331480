#pragma once

#include "vcl/ControlProperties.h"
#include "vcl/TBitmap.h"

#include <QImage>
#include <QToolButton>

namespace vcl {

// A button that shows an image and never takes the focus. The glyph holds NumGlyphs images side
// by side: the first is the normal state, the second the disabled one; the colour of its
// bottom-left pixel is drawn transparent.
class TSpeedButton : public QToolButton {
    Q_OBJECT
    VCL_CONTROL
    Q_PROPERTY(rtl::AnsiString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(vcl::TBitmap Glyph READ Glyph WRITE SetGlyph)
    Q_PROPERTY(int NumGlyphs READ NumGlyphs WRITE SetNumGlyphs)
    Q_PROPERTY(bool Flat READ Flat WRITE SetFlat)

public:
    explicit TSpeedButton(QWidget* parent = nullptr);

    rtl::AnsiString Caption() const;
    void SetCaption(const rtl::AnsiString& caption);
    TBitmap Glyph() const { return glyph_; }
    void SetGlyph(const TBitmap& glyph);
    int NumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(int count);
    bool Flat() const { return autoRaise(); }
    void SetFlat(bool flat) { setAutoRaise(flat); }

    // The image the button shows in its present state (normal or disabled), transparent where
    // the glyph has its bottom-left pixel's colour; null without a glyph.
    QImage CurrentGlyph() const;

private:
    QImage glyphImage(int index) const;
    void updateIcon();

    TBitmap glyph_;
    int numGlyphs_ = 1;
};

} // namespace vcl
