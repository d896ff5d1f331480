/*
 * Paints a panel as two nested bevels with a caption inside them. Each setter stores its value and
 * requests a repaint, and paintEvent passes the rectangle from the outer bevel to the inner one,
 * so whatever remains is the caption's area. Child controls are not moved when a bevel changes.
 */
#include "vcl/TPanel.h"

#include <QPainter>
#include <qdrawutil.h>

namespace vcl {

namespace {
ControlTraits panelTraits()
{
    ControlTraits traits;
    traits.tabStop = false;
    traits.untabbedFocus = Qt::NoFocus;
    return traits;
}

// Draws one bevel inside the rectangle and gives back the rectangle inside it.
QRect drawBevel(QPainter& painter, const QRect& rect, TBevelCut cut, int width,
                const QPalette& palette)
{
    if (cut == bvNone)
        return rect;
    // bvSpace draws nothing but still takes up the bevel's width, unlike bvNone, which gives the
    // whole rectangle back.
    if (cut != bvSpace)
        qDrawShadeRect(&painter, rect, palette, cut == bvLowered, width, 0);
    // A 100 by 40 rectangle with width 2 leaves 96 by 36.
    return rect.adjusted(width, width, -width, -width);
}

Qt::Alignment qtAlignment(TAlignment alignment)
{
    switch (alignment) {
    case taLeftJustify:
        return Qt::AlignLeft | Qt::AlignVCenter;
    case taRightJustify:
        return Qt::AlignRight | Qt::AlignVCenter;
    // Leaves the switch for the shared return, which also serves a value outside the enumeration.
    case taCenter:
        break;
    }
    return Qt::AlignCenter;
}
} // namespace

TPanel::TPanel(QWidget* parent) : QWidget(parent), common_(this, panelTraits())
{
}

void TPanel::SetCaption(const rtl::AnsiString& caption)
{
    caption_ = caption;
    update();
}

void TPanel::SetBevelOuter(TBevelCut cut)
{
    bevelOuter_ = cut;
    update();
}

void TPanel::SetBevelInner(TBevelCut cut)
{
    bevelInner_ = cut;
    update();
}

void TPanel::SetBevelWidth(int width)
{
    bevelWidth_ = width;
    update();
}

void TPanel::SetAlignment(TAlignment alignment)
{
    alignment_ = alignment;
    update();
}

void TPanel::paintEvent(QPaintEvent* event)
{
    static_cast<void>(event);
    QPainter painter(this);
    QRect inside = drawBevel(painter, rect(), bevelOuter_, bevelWidth_, palette());
    inside = drawBevel(painter, inside, bevelInner_, bevelWidth_, palette());
    if (!caption_.isEmpty())
        painter.drawText(inside, static_cast<int>(qtAlignment(alignment_)), caption_.toUnicode());
}

} // namespace vcl
