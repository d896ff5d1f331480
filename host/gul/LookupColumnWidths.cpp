#include "gul/LookupColumnWidths.h"

#include <QAbstractItemDelegate>
#include <QFontMetrics>
#include <QHeaderView>
#include <QRect>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>

#include <algorithm>
#include <array>
#include <vector>

namespace gul {

namespace {

// A text's width reckoned as the sum of its characters' advances, each measured once: shaping
// (kerning) only ever takes a little from it, so the texts this puts widest are the ones to
// measure whole, and the reckoning itself is room enough for any text.
class CharacterWidths {
public:
    explicit CharacterWidths(const QFontMetrics& metrics) : metrics_(metrics) { latin1_.fill(-1); }

    int of(const QString& text)
    {
        int width = 0;
        for (const QChar c : text)
            width += of(c);
        return width;
    }

private:
    int of(QChar c)
    {
        if (c.unicode() >= latin1_.size())
            return metrics_.horizontalAdvance(c);
        int& width = latin1_[c.unicode()];
        if (width < 0)
            width = metrics_.horizontalAdvance(c);
        return width;
    }

    const QFontMetrics& metrics_;
    std::array<int, 256> latin1_{};
};

// How many of the texts the reckoning puts widest are measured as the view draws them.
constexpr std::size_t kMeasuredTexts = 8;

struct Widest {
    int reckoned = 0;      // the widest text's reckoning
    std::vector<int> rows; // rows of the texts with that reckoning, the first few
};

// The rows whose text in the column the reckoning puts widest.
Widest widestRows(const QAbstractItemModel& model, int column, const QFontMetrics& metrics)
{
    CharacterWidths widths(metrics);
    Widest widest;
    for (int row = 0; row < model.rowCount(); ++row) {
        const int reckoned = widths.of(model.index(row, column).data(Qt::DisplayRole).toString());
        if (reckoned > widest.reckoned) {
            widest.reckoned = reckoned;
            widest.rows.clear();
        }
        if (reckoned == widest.reckoned && widest.rows.size() < kMeasuredTexts)
            widest.rows.push_back(row);
    }
    return widest;
}

// The cell as the view's delegate lays it out: margins, the mark, the text.
int cellWidth(const QTableView& grid, const QModelIndex& index)
{
    QStyleOptionViewItem option;
    option.initFrom(grid.viewport());
    option.font = grid.font();
    option.fontMetrics = grid.fontMetrics();
    option.widget = &grid;
    option.showDecorationSelected = true;
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.decorationSize = grid.iconSize();
    return grid.itemDelegateForIndex(index)->sizeHint(option, index).width();
}

} // namespace

QList<int> LookupColumnWidths(const QTableView& grid)
{
    const QAbstractItemModel& model = *grid.model();
    const QFontMetrics metrics(grid.font());
    const int gridLine = grid.showGrid() ? 1 : 0;
    QList<int> widths;
    for (int column = 0; column + 1 < model.columnCount(); ++column) {
        int width = grid.horizontalHeader()->sectionSizeHint(column);
        const Widest widest = widestRows(model, column, metrics);
        for (const int row : widest.rows) {
            const QModelIndex index = model.index(row, column);
            const int cell = cellWidth(grid, index);
            // Past what shaping took from the measured text, room for the widest reckoning.
            const int text = metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString());
            width = std::max(width, cell + std::max(0, widest.reckoned - text) + gridLine);
        }
        widths.append(width);
    }
    return widths;
}

QSize LookupWindowSize(const QTableView& grid, const QList<int>& widths, int rows, QSize extra,
                       const QRect& available, QSize least)
{
    const int frame = 2 * grid.frameWidth();
    const int scrollBar = grid.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &grid);
    int across = frame + scrollBar;
    for (const int width : widths)
        across += width;
    across += grid.fontMetrics().averageCharWidth() * kLastColumnCharacters;
    const int rowHeight = grid.verticalHeader()->defaultSectionSize();
    const int down = frame + grid.horizontalHeader()->sizeHint().height() + rows * rowHeight;
    const QSize wanted(across + extra.width(), down + extra.height());
    return wanted.expandedTo(least).boundedTo(available.size()).expandedTo(QSize(1, 1));
}

} // namespace gul
