/*
 * Reads and writes a control's place and size straight on its QWidget and stores no numbers of its
 * own, so layouts and direct Qt calls show up here too. A setter changes one number and hands the
 * widget its present value for the other: SetLeft(10) on a control at (3, 7) moves it to (10, 7).
 */
#include "vcl/ControlGeometry.h"

#include <QWidget>

namespace vcl {

int ControlGeometry::Left() const
{
    return control_->x();
}

void ControlGeometry::SetLeft(int left)
{
    control_->move(left, control_->y());
}

int ControlGeometry::Top() const
{
    return control_->y();
}

void ControlGeometry::SetTop(int top)
{
    control_->move(control_->x(), top);
}

int ControlGeometry::Width() const
{
    return control_->width();
}

void ControlGeometry::SetWidth(int width)
{
    // Qt keeps the size within the widget's minimum and maximum, so Width() can afterwards differ
    // from the value given.
    control_->resize(width, control_->height());
}

int ControlGeometry::Height() const
{
    return control_->height();
}

void ControlGeometry::SetHeight(int height)
{
    control_->resize(control_->width(), height);
}

} // namespace vcl
