/*
 * Folds cells and typed text the same way, then seeks the text as a plain substring, cell by cell.
 */
#include "gul/LookupFilter.h"

#include "rtl/TextFolding.h"

namespace gul {

QString FoldedForLookup(const QString& text)
{
    return rtl::FoldedForComparison(text);
}

bool LookupRowMatches(const QStringList& cells, const QString& typed)
{
    QStringList folded;
    folded.reserve(cells.size());
    for (const QString& cell : cells)
        folded.append(FoldedForLookup(cell));
    return FoldedRowMatches({folded.constData(), std::size_t(folded.size())},
                            FoldedForLookup(typed));
}

bool FoldedRowMatches(std::span<const QString> foldedCells, const QString& foldedTyped)
{
    // A row without cells matches too, which the loop alone would deny.
    if (foldedTyped.isEmpty())
        return true;
    // Text that spans two cells matches neither.
    for (const QString& cell : foldedCells) {
        if (cell.contains(foldedTyped))
            return true;
    }
    return false;
}

} // namespace gul
