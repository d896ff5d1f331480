#pragma once

#include <QList>
#include <QTreeWidget>

namespace qr {

class ReportOutline;

// The preview's side panel of the report's groups ("Mapa do relatório"): a tree of the groups as
// the run makes them, nested as the report's groups are, each with its first page and, once it
// has closed, its subtotals as the report prints them. A click, a double-click or Enter on a group
// asks for its page (`jump`); the arrows, Home/End and typing a group's first letters move in it,
// so it works with the keyboard alone. It shows a group once the page of its header is made.
//
// The outline is the document's and must outlive the panel; the panel belongs to its Qt parent.
class PreviewOutline : public QTreeWidget {
    Q_OBJECT

public:
    PreviewOutline(const ReportOutline& outline, QWidget* parent = nullptr);

    // Takes in what the run has made since: the groups whose pages are made (all of them once
    // `over`), and the subtotals of those that have closed.
    void refresh(int pagesMade, bool over);
    // The outline's index of a group's row, -1 for none.
    static qsizetype indexOf(const QTreeWidgetItem* item);
    // Wide enough for the groups' codes and names and their pages, with a glimpse of the
    // subtotals (which scroll), within bounds that leave the page most of the window.
    QSize sizeHint() const override;

signals:
    // The group's header is on `page`, `top` down its body (in the shared layout's units).
    void jump(int page, double top);

protected:
    // Home, End, PgUp and PgDn move in the map while it has the focus, not through the pages.
    bool event(QEvent* event) override;

private:
    void addEntries(int pagesMade, bool over);
    void updateOpen();
    void fill(QTreeWidgetItem& item, qsizetype index);
    void activate(QTreeWidgetItem* item);

    const ReportOutline& outline_;
    qsizetype shown_ = 0;             // the outline's entries with a row
    QList<QTreeWidgetItem*> path_;    // the last row of each level, outermost first
    QList<QTreeWidgetItem*> waiting_; // rows whose groups had not closed when last seen
};

} // namespace qr
