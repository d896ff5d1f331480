#include "vcl/MdiPlacement.h"

#include <QChildEvent>
#include <QEvent>
#include <QList>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QStyleOptionTitleBar>

#include <algorithm>
#include <cmath>

namespace vcl {

namespace {

QRect roomOf(const QMdiArea& area)
{
    return area.viewport()->rect();
}

bool isArranged(const QMdiSubWindow& window)
{
    return window.isVisible() && !window.isMinimized();
}

// The children the menu arranges, in the order they were opened, the active one last so that it
// ends in front.
QList<QMdiSubWindow*> arrangedWindows(const QMdiArea& area)
{
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* window : area.subWindowList(QMdiArea::CreationOrder)) {
        if (isArranged(*window))
            windows.append(window);
    }
    if (QMdiSubWindow* active = area.activeSubWindow(); active && windows.removeOne(active))
        windows.append(active);
    return windows;
}

void showNormal(const QList<QMdiSubWindow*>& windows)
{
    for (QMdiSubWindow* window : windows) {
        if (window->isMaximized())
            window->showNormal();
    }
}

// The size the window takes when `wanted` is asked: no smaller than its border and contents
// allow, and its own size when its border cannot be resized.
QSize sizeWithin(const QMdiSubWindow& window, const QSize& wanted)
{
    const QSize least = window.minimumSize().expandedTo(window.minimumSizeHint());
    return wanted.expandedTo(least).boundedTo(window.maximumSize());
}

// The nearest place to `wanted` where a window of `size` stands inside `room`; the top-left
// corner of the room where it is larger.
QPoint originInside(const QPoint& wanted, const QSize& size, const QRect& room)
{
    const int x = std::max(std::min(wanted.x(), room.right() + 1 - size.width()), room.left());
    const int y = std::max(std::min(wanted.y(), room.bottom() + 1 - size.height()), room.top());
    return {x, y};
}

void place(QMdiSubWindow& window, const QRect& cell, const QRect& room)
{
    const QSize size = sizeWithin(window, cell.size());
    window.setGeometry(QRect(originInside(cell.topLeft(), size, room), size));
}

// How far a cascaded window stands from the one before: its title bar's height.
int titleBarHeight(const QMdiSubWindow& window)
{
    if (const QWidget* contents = window.widget(); contents && contents->y() > 0)
        return contents->y();
    QStyleOptionTitleBar option;
    option.initFrom(&window);
    return window.style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, &window);
}

} // namespace

MdiPlacement::MdiPlacement(QMdiArea& area) : QObject(&area), area_(area), viewport_(area.viewport())
{
    // Children past the area's edge are reached by scrolling; without the scroll bars the area
    // asks for room for its largest child, and the frame around it grows off the screen.
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport_->installEventFilter(this);
    for (QMdiSubWindow* window : area.subWindowList())
        window->installEventFilter(this);
}

void MdiPlacement::cascade(QMdiArea& area)
{
    const QList<QMdiSubWindow*> windows = arrangedWindows(area);
    if (windows.isEmpty())
        return;
    showNormal(windows);
    const QRect room = roomOf(area);
    const int step = std::max(titleBarHeight(*windows.first()), 1);
    // As many steps as leave each window half the area at least; the windows after them start
    // again at the top-left corner.
    const int fewestSide = std::min(room.width(), room.height());
    const int steps = std::clamp(static_cast<int>(windows.size()), 1, fewestSide / 2 / step + 1);
    const QSize size(room.width() - (steps - 1) * step, room.height() - (steps - 1) * step);
    for (qsizetype index = 0; index < windows.size(); ++index) {
        const int offset = static_cast<int>(index % steps) * step;
        QMdiSubWindow* window = windows.at(index);
        place(*window, QRect(room.topLeft() + QPoint(offset, offset), size), room);
        window->raise();
    }
    area.setActiveSubWindow(windows.last());
}

void MdiPlacement::tile(QMdiArea& area)
{
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* window : area.subWindowList(QMdiArea::CreationOrder)) {
        if (isArranged(*window))
            windows.append(window);
    }
    if (windows.isEmpty())
        return;
    showNormal(windows);
    const QRect room = roomOf(area);
    const int count = static_cast<int>(windows.size());
    const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    const int rows = (count + columns - 1) / columns;
    const int height = room.height() / rows;
    for (int index = 0; index < count; ++index) {
        const int row = index / columns;
        const int column = index % columns;
        // The last row's windows share its whole width.
        const int inRow = row == rows - 1 ? count - columns * (rows - 1) : columns;
        const int width = room.width() / inRow;
        const int right =
            column == inRow - 1 ? room.right() + 1 : room.left() + (column + 1) * width;
        const int bottom = row == rows - 1 ? room.bottom() + 1 : room.top() + (row + 1) * height;
        const QPoint origin(room.left() + column * width, room.top() + row * height);
        place(*windows.at(index), QRect(origin, QPoint(right - 1, bottom - 1)), room);
    }
}

void MdiPlacement::fill(QMdiSubWindow& window)
{
    const QMdiArea* area = window.mdiArea();
    if (!area)
        return;
    if (window.isMaximized() || window.isMinimized())
        window.showNormal();
    const QRect room = roomOf(*area);
    place(window, room, room);
}

void MdiPlacement::keepInside(QMdiSubWindow& window)
{
    const QMdiArea* area = window.mdiArea();
    if (!area || window.isMaximized() || window.isMinimized())
        return;
    const QRect room = roomOf(*area);
    if (room.isEmpty())
        return;
    const QRect now = window.geometry();
    QSize size = now.size();
    if (size.width() > room.width() || size.height() > room.height())
        size = sizeWithin(window, size.boundedTo(room.size()));
    const QRect inside(originInside(now.topLeft(), size, room), size);
    if (inside != now)
        window.setGeometry(inside);
}

bool MdiPlacement::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == viewport_) {
        // Watched from its making on, though not made yet: a child is told of before its class
        // is whole, and is known for a window when it shows.
        if (event->type() == QEvent::ChildAdded)
            static_cast<QChildEvent*>(event)->child()->installEventFilter(this);
        else if (event->type() == QEvent::Resize) {
            for (QMdiSubWindow* window : area_.subWindowList()) {
                if (window->isVisible())
                    keepInside(*window);
            }
        }
        return false;
    }
    if (event->type() == QEvent::Show) {
        if (auto* window = qobject_cast<QMdiSubWindow*>(watched))
            keepInside(*window);
    }
    return false;
}

} // namespace vcl
