/*
 * Maps a flat lookup table to the shorter list left by the typed text, without copying a cell.
 * SetTyped has matching pick the source rows, then swaps in two tables that undo each other:
 * shown_ from list to source, shownAt_ from source to list. The index mappings read those tables,
 * and showSourceChange passes changes of the source on to the views.
 */
#include "gul/LookupFilterModel.h"

#include "gul/LookupFilter.h"
#include "gul/LookupRowsModel.h"

#include <numeric>

namespace gul {

LookupFilterModel::LookupFilterModel(LookupRowsModel& rows, QObject* parent)
    : QAbstractProxyModel(parent), rows_(rows)
{
    QAbstractProxyModel::setSourceModel(&rows_);
    shown_.resize(std::size_t(rows_.RowCount()));
    std::iota(shown_.begin(), shown_.end(), 0);
    shownAt_ = shown_;
    // The base class does not relay dataChanged from the source, so a changed mark would otherwise
    // not be repainted.
    connect(&rows_, &QAbstractItemModel::dataChanged, this, &LookupFilterModel::showSourceChange);
}

std::vector<int> LookupFilterModel::matching(const QString& folded) const
{
    std::vector<int> found;
    // folded_ is still the previous text here. A cell that holds "sao" also holds "sa", so going
    // from "sa" to "sao" needs only the rows in shown_. Rows added since then are not in shown_,
    // and the size test sends that case to the full pass.
    const bool narrowing = !folded_.isEmpty() && folded.contains(folded_) &&
                           shownAt_.size() == std::size_t(rows_.RowCount());
    const auto consider = [&](int row) {
        if (FoldedRowMatches(rows_.FoldedCells(row), folded))
            found.push_back(row);
    };
    if (narrowing) {
        for (const int row : shown_)
            consider(row);
        return found;
    }
    found.reserve(std::size_t(rows_.RowCount()));
    for (int row = 0; row < rows_.RowCount(); ++row)
        consider(row);
    return found;
}

void LookupFilterModel::SetTyped(const QString& typed)
{
    QString folded = FoldedForLookup(typed);
    // Rows added to the lookup's model since the last text are taken in by the next.
    if (folded == folded_ && shownAt_.size() == std::size_t(rows_.RowCount()))
        return;
    // Has to come before folded_ and shown_ are replaced, since matching narrows by the old ones.
    std::vector<int> found = matching(folded);
    beginResetModel();
    folded_ = std::move(folded);
    shown_ = std::move(found);
    // With four source rows and shown_ {1, 3}, shownAt_ becomes {-1, 0, -1, 1}.
    shownAt_.assign(std::size_t(rows_.RowCount()), -1);
    for (std::size_t row = 0; row < shown_.size(); ++row)
        shownAt_[std::size_t(shown_[row])] = int(row);
    endResetModel();
}

QModelIndex LookupFilterModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex LookupFilterModel::parent(const QModelIndex&) const
{
    return {};
}

bool LookupFilterModel::hasChildren(const QModelIndex& parent) const
{
    // The base class would ask the source, which still has rows when the text hides them all.
    return !parent.isValid() && !shown_.empty();
}

QVariant LookupFilterModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Asked of the source directly, so the labels stay when no row is shown.
    if (orientation == Qt::Horizontal)
        return rows_.headerData(section, orientation, role);
    return QAbstractItemModel::headerData(section, orientation, role);
}

int LookupFilterModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(shown_.size());
}

int LookupFilterModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_.columnCount();
}

QModelIndex LookupFilterModel::mapToSource(const QModelIndex& proxyIndex) const
{
    if (!proxyIndex.isValid() || proxyIndex.model() != this)
        return {};
    return rows_.index(shown_[std::size_t(proxyIndex.row())], proxyIndex.column());
}

QModelIndex LookupFilterModel::mapFromSource(const QModelIndex& sourceIndex) const
{
    if (!sourceIndex.isValid())
        return {};
    const int row = shownAt_[std::size_t(sourceIndex.row())];
    return row < 0 ? QModelIndex() : index(row, sourceIndex.column());
}

// A change of a span of rows (marks) repaints the shown rows of that span.
void LookupFilterModel::showSourceChange(const QModelIndex& first, const QModelIndex& last,
                                         const QList<int>& roles)
{
    if (first.row() == last.row()) {
        const QModelIndex shown = mapFromSource(first);
        if (shown.isValid())
            emit dataChanged(shown, index(shown.row(), last.column()), roles);
        return;
    }
    // Either end of the span may be hidden, so the notice covers the whole list instead of mapping
    // the ends.
    if (!shown_.empty())
        emit dataChanged(index(0, first.column()), index(rowCount() - 1, last.column()), roles);
}

} // namespace gul
