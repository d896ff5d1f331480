/*
 * Keeps texts already shaped into glyph runs, so that painting one again skips its layout. shaped
 * looks the text up in the hash of its face and calls shape on a miss; drawIn places the runs in a
 * box, or returns false with nothing drawn. The key is the text alone, so a face must keep the
 * same font until clear is called, while a change of direction empties the cache by itself.
 */
#include "qr/ShapedTextCache.h"

#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

namespace qr {

namespace {

// A character that QPainter::drawText lays out in a way of its own: line and paragraph breaks,
// tabs and other controls, the separator of length variants.
bool hasLayoutControl(const QString& text)
{
    for (const QChar character : text) {
        const char16_t code = character.unicode();
        if (code < 0x20 || code == 0x9c || code == 0x2028 || code == 0x2029)
            return true;
    }
    return false;
}

} // namespace

// Centred vertically by the line's ascent and descent, right-aligned by its advance.
bool ShapedTextCache::Shaped::drawIn(QPainter& painter, const QRectF& box,
                                     Qt::Alignment alignment) const
{
    if (!plain || (alignment & Qt::AlignHCenter))
        return false;
    qreal top = 0.0;
    // In a box 20 high, a text 12 high starts at 8 when bottom-aligned and at 4 when centred.
    if (alignment & Qt::AlignBottom)
        top = box.height() - height;
    else if (alignment & Qt::AlignVCenter)
        top = (box.height() - height) / 2;
    const bool right = alignment & Qt::AlignRight;
    const QRectF bounds(box.x() + (right ? box.width() - width : 0.0), box.y() + top, width,
                        height);
    // Tested before the first glyph is painted, so a text that would stick out of the box is
    // refused whole, never half drawn.
    if (!box.contains(bounds))
        return false;
    const QPointF origin(box.x() + (right ? box.width() - advance : 0.0), box.y() + top);
    for (const QGlyphRun& glyphs : runs)
        painter.drawGlyphRun(origin, glyphs);
    return true;
}

ShapedTextCache::ShapedTextCache()
{
    // One hash per face, indexed by the face's numeric value, so a fourth face needs a larger
    // count here.
    for (int face = 0; face < 3; ++face)
        kept_.append(QHash<QString, Shaped>());
}

void ShapedTextCache::clear()
{
    for (QHash<QString, Shaped>& kept : kept_)
        kept.clear();
}

// The reference points into the hash and is good only until the next call or clear, since a miss
// can empty or rehash the table.
const ShapedTextCache::Shaped& ShapedTextCache::shaped(Face face, const QString& text,
                                                       const QFont& font,
                                                       Qt::LayoutDirection direction)
{
    if (direction != direction_) {
        direction_ = direction;
        clear();
    }
    QHash<QString, Shaped>& kept = kept_[static_cast<qsizetype>(face)];
    const auto found = kept.constFind(text);
    if (found != kept.cend())
        return *found;
    // A full hash is emptied whole, which bounds memory without tracking use; the other faces keep
    // theirs.
    if (kept.size() >= kKept)
        kept.clear();
    return *kept.insert(text, shape(text, font, direction));
}

// As QPainter::drawText lays out one line in a box: no wrapping, trailing spaces kept, the
// painter's direction.
ShapedTextCache::Shaped ShapedTextCache::shape(const QString& text, const QFont& font,
                                               Qt::LayoutDirection direction)
{
    Shaped shaped;
    if (hasLayoutControl(text))
        return shaped;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(direction);
    option.setAlignment(Qt::AlignLeft);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    // Keeps the shaping data past endLayout, so glyphRuns need not shape the text again.
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(0x01000000);
    // A second line means the text was split; it is then returned without plain set, and drawIn
    // declines it.
    const bool oneLine = line.isValid() && !layout.createLine().isValid();
    layout.endLayout();
    if (!oneLine)
        return shaped;
    shaped.width = line.naturalTextWidth();
    shaped.advance = line.horizontalAdvance();
    shaped.height = line.ascent() + line.descent();
    shaped.runs = layout.glyphRuns();
    shaped.plain = true;
    return shaped;
}

} // namespace qr
