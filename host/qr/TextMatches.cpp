/*
 * Finds a folded text within drawn texts and turns each occurrence into a rectangle on the page.
 * The search runs on the folded text, whose positions may differ from the original's, so a map
 * from folded to original places converts them into ranges. Those ranges are then measured with
 * the font of the drawn text to give boxes. Counting and locating share one search, so their
 * numbers agree.
 */
#include "qr/TextMatches.h"

#include "rtl/TextFolding.h"

#include <algorithm>

namespace qr {

namespace {

QList<qsizetype> foldedStarts(const QString& foldedText, const QString& folded)
{
    QList<qsizetype> starts;
    // Without this return the step below would be zero and the loop would never end.
    if (folded.isEmpty())
        return starts;
    // Resuming after the whole match keeps occurrences apart: "aa" in "aaaa" starts at 0 and 2,
    // not at 1.
    for (qsizetype at = foldedText.indexOf(folded); at >= 0;
         at = foldedText.indexOf(folded, at + folded.size()))
        starts << at;
    return starts;
}

// For each character of the text's folding, the place in the text of the character it came
// from (and one past the end); empty when folding character by character makes another text.
QList<qsizetype> origins(const QString& text, const QString& foldedText)
{
    QList<qsizetype> from;
    from.reserve(foldedText.size() + 1);
    QString joined;
    for (qsizetype at = 0; at < text.size();) {
        // A surrogate pair is folded as one character, since its halves mean nothing alone.
        const qsizetype length = text.at(at).isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
        const QString part = rtl::FoldedForComparison(text.mid(at, length));
        joined += part;
        for (qsizetype i = 0; i < part.size(); ++i)
            from << at;
        at += length;
    }
    // The map is indexed by places in `foldedText`, so it holds only if both foldings agree
    // exactly.
    if (joined != foldedText)
        return {};
    // A match that reaches the end of the folded text looks up this extra entry as its end.
    from << text.size();
    return from;
}

} // namespace

int CountMatches(const QString& text, const QString& folded)
{
    return static_cast<int>(foldedStarts(rtl::FoldedForComparison(text), folded).size());
}

int CountMatches(const std::vector<PageText>& texts, const QString& folded)
{
    int count = 0;
    for (const PageText& drawn : texts)
        count += CountMatches(drawn.text, folded);
    return count;
}

QList<std::pair<qsizetype, qsizetype>> MatchRanges(const QString& text, const QString& folded)
{
    const QString foldedText = rtl::FoldedForComparison(text);
    const QList<qsizetype> starts = foldedStarts(foldedText, folded);
    QList<std::pair<qsizetype, qsizetype>> ranges;
    if (starts.isEmpty())
        return ranges;
    const QList<qsizetype> from = origins(text, foldedText);
    for (const qsizetype start : starts) {
        if (from.isEmpty()) {
            // Added once per occurrence, so the number of ranges still equals the count.
            ranges.append({0, text.size()});
            continue;
        }
        const qsizetype first = from[start];
        const qsizetype end = from[start + folded.size()];
        // A match may end inside what one character folds into: if the character at 4 folds into
        // two, matching the first gives 4 to 4, raised to length 1.
        ranges.append({first, std::max<qsizetype>(end - first, 1)});
    }
    return ranges;
}

QRectF DrawnPart(const PageText& drawn, qsizetype start, qsizetype length,
                 const ReportPageLayout& layout)
{
    const QFontMetricsF& metrics = layout.metrics(drawn.face);
    const QRectF& box = drawn.box;
    const qreal whole = metrics.horizontalAdvance(drawn.text);
    // An amount too wide for its box is drawn smaller to fit it.
    const qreal scale = whole > box.width() && whole > 0.0 ? box.width() / whole : 1.0;
    // A text 120 wide in a box of 80 gets scale 2/3 and shows 80 wide, so it starts at the box's
    // left under each alignment.
    const qreal shown = whole * scale;
    qreal left = box.left();
    if (drawn.alignment & Qt::AlignRight)
        left = box.right() - shown;
    else if (drawn.alignment & Qt::AlignHCenter)
        left = box.center().x() - shown / 2.0;
    const qreal from = left + metrics.horizontalAdvance(drawn.text.left(start)) * scale;
    const qreal to = from + metrics.horizontalAdvance(drawn.text.mid(start, length)) * scale;
    // A part cut off with the rest of a text too long for its box: where the box ends.
    const qreal least = metrics.horizontalAdvance(QStringLiteral("…"));
    const qreal right = std::min(to, box.right());
    // Keeps the part at least an ellipsis wide by moving its left edge: with the right at 80, an
    // ellipsis of 6 and a start at 78, it begins at 74, though never left of the box.
    const qreal leftEdge = std::min(from, right - least);
    return QRectF(QPointF(std::max(leftEdge, box.left()), box.top()), QPointF(right, box.bottom()));
}

std::vector<QRectF> MatchBoxes(const std::vector<PageText>& texts, const QString& folded,
                               const ReportPageLayout& layout)
{
    std::vector<QRectF> boxes;
    for (const PageText& drawn : texts) {
        for (const auto& [start, length] : MatchRanges(drawn.text, folded))
            boxes.push_back(DrawnPart(drawn, start, length, layout));
    }
    // Texts come in drawing order, not reading order; boxes with equal top and left keep the order
    // they were found in.
    std::stable_sort(boxes.begin(), boxes.end(), [](const QRectF& a, const QRectF& b) {
        return a.top() != b.top() ? a.top() < b.top() : a.left() < b.left();
    });
    return boxes;
}

} // namespace qr
