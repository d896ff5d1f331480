/*
 * Builds one box per row from a page's texts and keeps the choice as a range, first_ to last_,
 * around the anchor_ where it began. All three are -1 together when nothing is chosen.
 */
#include "qr/PageRowSelection.h"

#include <algorithm>

namespace qr {

void PageRowSelection::setPage(const std::vector<PageText>& texts)
{
    rows_.clear();
    for (const PageText& drawn : texts) {
        if (drawn.row < 0)
            continue;
        if (drawn.row >= static_cast<int>(rows_.size()))
            rows_.resize(static_cast<std::size_t>(drawn.row) + 1);
        QRectF& box = rows_[static_cast<std::size_t>(drawn.row)];
        // A row number with no cell keeps a null box, which rowAt cannot match.
        box = box.isNull() ? drawn.box : box.united(drawn.box);
    }
    clear();
}

void PageRowSelection::clear()
{
    anchor_ = first_ = last_ = -1;
}

int PageRowSelection::rowAt(QPointF point) const
{
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        const QRectF& box = rows_[row];
        // The bottom edge is left out, so a point where two rows touch belongs to the lower one.
        if (point.y() >= box.top() && point.y() < box.bottom())
            return static_cast<int>(row);
    }
    return -1;
}

void PageRowSelection::press(int row, bool stretch)
{
    if (row < 0 || row >= rowCount())
        return clear();
    // A press on 2, then stretched to 5, chooses 2 to 5; stretched next to 0, it chooses 0 to 2.
    if (!stretch || anchor_ < 0)
        anchor_ = row;
    dragTo(row);
}

void PageRowSelection::dragTo(int row)
{
    if (anchor_ < 0 || row < 0 || row >= rowCount())
        return;
    first_ = std::min(anchor_, row);
    last_ = std::max(anchor_, row);
}

void PageRowSelection::chooseAll()
{
    if (rows_.empty())
        return clear();
    anchor_ = first_ = 0;
    last_ = rowCount() - 1;
}

std::vector<QRectF> PageRowSelection::chosenBoxes() const
{
    if (isEmpty())
        return {};
    return {rows_.begin() + first_, rows_.begin() + last_ + 1};
}

} // namespace qr
