#pragma once

#include <QString>
#include <QStringList>

#include <span>

namespace gul {

// The text as a lookup compares it: without accents and in one case ("São João" as "sao joao");
// rtl::FoldedForComparison, which the host's other finds share.
QString FoldedForLookup(const QString& text);

// True when the typed text occurs in one of the row's cells, accents and case aside; any row
// matches an empty text. The typed text is plain text, never a pattern.
bool LookupRowMatches(const QStringList& cells, const QString& typed);

// LookupRowMatches on cells and text already folded (FoldedForLookup), for a lookup that folds
// each row once.
bool FoldedRowMatches(std::span<const QString> foldedCells, const QString& foldedTyped);

} // namespace gul
