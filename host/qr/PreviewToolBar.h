#pragma once

#include <QString>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpinBox;
class QToolBar;
class QWidget;

namespace qr {

// The preview's row of tools: a tool bar, which takes what does not fit into its extension's
// menu, so a narrow window (tiled beside others) keeps every tool in reach, and after it the
// buttons that stop the run and close the window, which stay in sight. The tool bar holds its
// sections in order (outputs, zoom, pages); a section added later goes after them
// (addSection, then addButton or addWidget).
//
// It makes the widgets as children of `owner`, which owns them; this only keeps pointers to them.
class PreviewToolBar {
public:
    explicit PreviewToolBar(QWidget& owner);

    // The row to put above the pages.
    QHBoxLayout* row() const { return row_; }
    QToolBar* bar() const { return bar_; }

    // A button in the tool bar: reached by Tab, not by a click's focus.
    QPushButton* addButton(const QString& name, const QString& text, const QString& tip);
    void addWidget(QWidget* widget);
    // Starts a new section of the tool bar.
    void addSection();

    QPushButton* print = nullptr;
    QPushButton* pdf = nullptr;
    QPushButton* csv = nullptr;
    QPushButton* xlsx = nullptr;
    QPushButton* smaller = nullptr;
    QLabel* zoomLabel = nullptr;
    QPushButton* larger = nullptr;
    QPushButton* fitWidth = nullptr;
    QPushButton* fitPage = nullptr;
    QSpinBox* pageBox = nullptr;
    QLabel* pageTotal = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* close = nullptr;

private:
    void addOutputs();
    void addZoom();
    void addPages();
    void addEnds();
    QPushButton* makeButton(const QString& name, const QString& text, const QString& tip);

    QWidget& owner_;
    QToolBar* bar_ = nullptr;
    QHBoxLayout* row_ = nullptr;
};

} // namespace qr
