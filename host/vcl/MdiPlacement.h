#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class QMdiArea;
class QMdiSubWindow;

namespace vcl {

// Keeps the child windows of an MDI area where the user can reach them: a child that shows, and
// every child when the area shrinks, is brought back inside the area (moved first, made smaller
// where its border lets it), so no title bar or border ends past the frame's edge. Cascading and
// tiling lay the children out within the area as it is, whatever their size: the frame never
// grows for them. A child that does not fit even at its smallest stands at the area's top-left
// corner, the area's scroll bars reaching the rest.
class MdiPlacement : public QObject {
    Q_OBJECT

public:
    // Watches `area`, which owns the placement.
    explicit MdiPlacement(QMdiArea& area);

    // The children one over the other, each offset by a title bar's height from the one before,
    // the active one in front; those that can be resized take what the offsets leave of the area.
    static void cascade(QMdiArea& area);
    // The children side by side in a grid of rows and columns, each in its cell.
    static void tile(QMdiArea& area);
    // The child takes the whole area, in its normal state.
    static void fill(QMdiSubWindow& window);
    // The child moved, then made smaller, until it stands inside its area.
    static void keepInside(QMdiSubWindow& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMdiArea& area_;
    // The area's viewport as it was when watching began: events still reach it while the area
    // is being destroyed, when the area must no longer be asked for anything.
    QPointer<QWidget> viewport_;
};

} // namespace vcl
