#pragma once

#include <QList>
#include <QMenu>

class QActionGroup;
class QMdiArea;

// The frame's "Janelas" menu, as in every MDI program: the open windows arranged (Cascata, Lado a
// lado) within the frame's area, moved between (Ctrl+F6, Ctrl+Shift+F6), the active one closed
// (Ctrl+F4), and the list of the open windows, numbered in the order they were opened, the
// active one checked; choosing one brings it to the front, restored when it was minimised.
class WindowMenu : public QMenu {
    Q_OBJECT

public:
    WindowMenu(QMdiArea& area, QWidget* parent);

    // The list's entries, as the menu shows them now.
    QList<QAction*> WindowActions() const;

private:
    void addCommands();
    void listWindows();

    QMdiArea& area_;
    QActionGroup* windows_;
};
