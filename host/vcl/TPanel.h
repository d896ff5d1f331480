/*
 * Declares a container control whose look depends on five stored properties: the caption, two
 * bevel cuts, one bevel width and an alignment. The getters return the stored values, the setters
 * store and ask for a repaint, and paintEvent reads them all when it draws.
 */
#pragma once

#include "vcl/ControlProperties.h"

#include <QWidget>

namespace vcl {

// A panel: a raised (or lowered) area that holds other controls, with an optional caption
// drawn in its middle.
class TPanel : public QWidget {
    Q_OBJECT
    VCL_CONTROL
    VCL_WIN_CONTROL
    Q_PROPERTY(rtl::AnsiString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(vcl::TBevelCut BevelOuter READ BevelOuter WRITE SetBevelOuter)
    Q_PROPERTY(vcl::TBevelCut BevelInner READ BevelInner WRITE SetBevelInner)
    Q_PROPERTY(int BevelWidth READ BevelWidth WRITE SetBevelWidth)
    Q_PROPERTY(vcl::TAlignment Alignment READ Alignment WRITE SetAlignment)

public:
    explicit TPanel(QWidget* parent = nullptr);

    rtl::AnsiString Caption() const { return caption_; }
    void SetCaption(const rtl::AnsiString& caption);
    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut cut);
    TBevelCut BevelInner() const { return bevelInner_; }
    void SetBevelInner(TBevelCut cut);
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int width);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    rtl::AnsiString caption_;
    // With these defaults one raised line is drawn and the caption gets the area one pixel inside
    // the panel.
    TBevelCut bevelOuter_ = bvRaised;
    TBevelCut bevelInner_ = bvNone;
    // Shared by both bevels: with both present, a width of 2 insets the caption area by 4 on each
    // side.
    int bevelWidth_ = 1;
    TAlignment alignment_ = taCenter;
};

} // namespace vcl
