#include "gul/LookupFilter.h"

namespace gul {

QString FoldedForLookup(const QString& text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            folded.append(c);
    }
    return folded.toCaseFolded();
}

bool LookupRowMatches(const QStringList& cells, const QString& typed)
{
    const QString wanted = FoldedForLookup(typed);
    if (wanted.isEmpty())
        return true;
    for (const QString& cell : cells) {
        if (FoldedForLookup(cell).contains(wanted))
            return true;
    }
    return false;
}

void LookupFilterModel::SetTyped(const QString& typed)
{
    typed_ = typed;
    invalidateFilter();
}

bool LookupFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QAbstractItemModel* rows = sourceModel();
    QStringList cells;
    for (int column = 0; column < rows->columnCount(sourceParent); ++column)
        cells.append(rows->index(sourceRow, column, sourceParent).data().toString());
    return LookupRowMatches(cells, typed_);
}

} // namespace gul
