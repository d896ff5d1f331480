#pragma once

#include <QList>
#include <QSize>

class QRect;
class QTableView;

namespace gul {

// The widths that show a list lookup's cells whole, for every column but the last (which takes
// the rest of the list): the widest of the column's header and of its cells as the view's
// delegate draws them (the mark included), over every row the view's model holds.
QList<int> LookupColumnWidths(const QTableView& grid);

// The size of a lookup window whose list, `extra` being what the window needs around it, shows
// `rows` rows at their full height, the columns of `widths` and a last column of about
// kLastColumnCharacters beside the scroll bar; within `available` (a share of the screen), and
// never below `least`.
QSize LookupWindowSize(const QTableView& grid, const QList<int>& widths, int rows, QSize extra,
                       const QRect& available, QSize least);

inline constexpr int kLastColumnCharacters = 40;

} // namespace gul
