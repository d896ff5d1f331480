#pragma once

#include "qr/PageText.h"

#include <QList>
#include <QString>

#include <vector>

namespace qr {

// Where a text sought occurs in the texts a page draws, compared as the lookups compare
// (rtl::FoldedForComparison: accents and case aside). `folded` is the sought text already
// folded; an empty one occurs nowhere. Occurrences do not overlap and never span two texts.

// How often `folded` occurs in `text`.
int CountMatches(const QString& text, const QString& folded);
int CountMatches(const std::vector<PageText>& texts, const QString& folded);

// The occurrences in `text` as (start, length) of its own characters; where a character folds
// into more or fewer than the text's folding makes of it, each occurrence is the whole text.
QList<std::pair<qsizetype, qsizetype>> MatchRanges(const QString& text, const QString& folded);

// Where a text's characters from `start` (`length` of them) are drawn, within its box.
QRectF DrawnPart(const PageText& drawn, qsizetype start, qsizetype length,
                 const ReportPageLayout& layout);

// The boxes of the occurrences on a page, in the shared layout's units, top to bottom and left
// to right: each the part of its text's box the occurrence takes (measured in the text's face).
std::vector<QRectF> MatchBoxes(const std::vector<PageText>& texts, const QString& folded,
                               const ReportPageLayout& layout);

} // namespace qr
