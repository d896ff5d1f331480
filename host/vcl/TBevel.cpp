/*
 * Paints a line, box or frame with Qt's shading functions, in the colours of the widget's palette.
 * The setters only store the shape or style and call update(), which schedules the repaint that
 * reads them.
 */
#include "vcl/TBevel.h"

#include <QPainter>
#include <qdrawutil.h>

namespace vcl {

namespace {
ControlTraits bevelTraits()
{
    ControlTraits traits;
    traits.windowed = false;
    return traits;
}
} // namespace

TBevel::TBevel(QWidget* parent) : QWidget(parent), common_(this, bevelTraits())
{
}

void TBevel::SetShape(TBevelShape shape)
{
    shape_ = shape;
    update();
}

void TBevel::SetStyle(TBevelStyle style)
{
    style_ = style;
    update();
}

void TBevel::paintEvent(QPaintEvent* event)
{
    static_cast<void>(event);
    QPainter painter(this);
    const bool sunken = style_ == bsLowered;
    const QRect area = rect();
    const QPalette& colours = palette();
    switch (shape_) {
    case bsBox:
        qDrawShadeRect(&painter, area, colours, sunken, 1, 0);
        return;
    case bsFrame:
        qDrawShadeRect(&painter, area, colours, sunken, 1, 0);
        // The inner rectangle, one pixel in, has the opposite relief, so a lowered frame looks
        // like a groove.
        qDrawShadeRect(&painter, area.adjusted(1, 1, -1, -1), colours, !sunken, 1, 0);
        return;
    case bsTopLine:
        qDrawShadeLine(&painter, 0, 0, area.width(), 0, colours, sunken, 1, 0);
        return;
    case bsBottomLine:
        // A line width of 1 with no middle line makes a stroke two pixels thick; drawn at height -
        // 2, at 18 for a height of 20, it stays inside the widget.
        qDrawShadeLine(&painter, 0, area.height() - 2, area.width(), area.height() - 2, colours,
                       sunken, 1, 0);
        return;
    case bsLeftLine:
        qDrawShadeLine(&painter, 0, 0, 0, area.height(), colours, sunken, 1, 0);
        return;
    case bsRightLine:
        qDrawShadeLine(&painter, area.width() - 2, 0, area.width() - 2, area.height(), colours,
                       sunken, 1, 0);
        return;
    case bsSpacer:
        return;
    }
}

} // namespace vcl
