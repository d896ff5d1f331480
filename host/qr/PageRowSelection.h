#pragma once

#include "qr/PageText.h"

#include <QPointF>
#include <QRectF>

#include <vector>

namespace qr {

// The rows of data chosen on the page shown, for a copy: a press on a row chooses it, a drag or
// a Shift press stretches the choice from where it began to the row under the pointer, all rows
// may be chosen at once. Rows are the page's lines of data (PageText::row), in the shared
// layout's units; headings, group lines and sums are no rows.
class PageRowSelection {
public:
    // The page's texts: where its rows are. Forgets the choice.
    void setPage(const std::vector<PageText>& texts);
    void clear();

    // The row at a point of the page, -1 for none.
    int rowAt(QPointF point) const;
    // A press at row `row` (-1: outside the rows, which forgets the choice); `stretch` keeps the
    // row where the choice began.
    void press(int row, bool stretch);
    void dragTo(int row);
    void chooseAll();

    bool isEmpty() const { return first_ < 0; }
    int first() const { return first_; }
    int last() const { return last_; }
    int rowCount() const { return static_cast<int>(rows_.size()); }
    // Where the chosen rows are, one box each.
    std::vector<QRectF> chosenBoxes() const;

private:
    std::vector<QRectF> rows_; // by row: the union of its cells' boxes
    int anchor_ = -1;
    int first_ = -1;
    int last_ = -1;
};

} // namespace qr
