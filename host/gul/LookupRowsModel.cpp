/*
 * Holds the lookup's rows in flat arrays with the number of labels as the stride between rows, so
 * SetLabels has to come before Reserve and Append. Marks change through SetMarked or ChangeMarks;
 * both use setMark, which keeps markedCount_ in step, then announce the rows with dataChanged and
 * the change as a whole with marksChanged.
 */
#include "gul/LookupRowsModel.h"

#include "gul/LookupFilter.h"

#include <algorithm>

namespace gul {

LookupRowsModel::LookupRowsModel(QObject* parent) : QAbstractTableModel(parent)
{
}

void LookupRowsModel::Reserve(qsizetype rows)
{
    rows_.reserve(std::size_t(rows));
    cells_.reserve(std::size_t(rows * labels_.size()));
    folded_.reserve(std::size_t(rows * labels_.size()));
}

void LookupRowsModel::Append(const QStringList& cells, const rtl::AnsiString& code, bool marked)
{
    for (qsizetype column = 0; column < labels_.size(); ++column) {
        // A short row is filled up with empty cells and extra cells are dropped, so the stride
        // holds for every row.
        const QString cell = column < cells.size() ? cells.at(column) : QString();
        folded_.push_back(FoldedForLookup(cell));
        cells_.push_back(cell);
    }
    rows_.push_back(Row{code, marked});
    markedCount_ += marked ? 1 : 0;
}

std::span<const QString> LookupRowsModel::FoldedCells(int row) const
{
    const std::size_t columns = std::size_t(labels_.size());
    // With three labels, row 2 covers cells 6 to 8. The span points into folded_, so a later
    // Append may leave it dangling.
    return {folded_.data() + std::size_t(row) * columns, columns};
}

void LookupRowsModel::setMark(Row& row, bool marked)
{
    if (row.marked == marked)
        return;
    row.marked = marked;
    markedCount_ += marked ? 1 : -1;
}

// Needs the kept row marked and counted already, since the loop ends once a single mark is left.
// With row 1 marked and row 4 just marked, the count is 2; clearing row 1 makes it 1 and later
// rows are not visited.
void LookupRowsModel::clearOtherMarks(int kept)
{
    for (int row = 0; row < RowCount() && markedCount_ > 1; ++row) {
        if (row != kept && rows_[std::size_t(row)].marked) {
            setMark(rows_[std::size_t(row)], false);
            markChangedRows(row, row);
        }
    }
}

void LookupRowsModel::markChangedRows(int first, int last)
{
    emit dataChanged(index(first, 0), index(last, 0), {Qt::CheckStateRole});
}

void LookupRowsModel::SetMarked(int row, bool marked)
{
    Row& changed = rows_[std::size_t(row)];
    if (changed.marked == marked)
        return;
    setMark(changed, marked);
    markChangedRows(row, row);
    if (marked && singleChoice_)
        clearOtherMarks(row);
    // Sent after the other marks are cleared, so a listener reads the final count.
    emit marksChanged();
}

void LookupRowsModel::ChangeMarks(const std::vector<int>& rows, bool (*next)(bool marked))
{
    if (rows.empty())
        return;
    for (const int row : rows) {
        Row& changed = rows_[std::size_t(row)];
        // A row listed twice is changed twice, so a toggling `next` would give it back its old
        // mark.
        setMark(changed, next(changed.marked));
    }
    // The rows may come in any order; the notice spans the lowest to the highest, including rows
    // between them that were not listed.
    const auto [first, last] = std::minmax_element(rows.begin(), rows.end());
    markChangedRows(*first, *last);
    emit marksChanged();
}

int LookupRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : RowCount();
}

int LookupRowsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(labels_.size());
}

QVariant LookupRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return cells_[std::size_t(index.row()) * std::size_t(labels_.size()) +
                      std::size_t(index.column())];
    if (role == Qt::CheckStateRole && index.column() == 0)
        return Marked(index.row()) ? Qt::Checked : Qt::Unchecked;
    return {};
}

bool LookupRowsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole)
        return false;
    // A partly checked value counts as unmarked.
    SetMarked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags LookupRowsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == 0)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant LookupRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < labels_.size())
        return labels_.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace gul
