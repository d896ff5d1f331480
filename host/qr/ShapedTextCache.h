#pragma once

#include "qr/ReportPageLayout.h"

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QString>

class QPainter;
class QRectF;

namespace qr {

// Texts of a report page shaped once into glyph runs, in the painter's font of each face: the
// codes, dates, names and headings that come back line after line and page after page are
// neither measured nor shaped again. What is kept stays bounded: once a face holds kKept texts
// they are let go and the next ones fill it again. The fonts of the faces must stay the same
// between two calls of `clear`.
class ShapedTextCache {
public:
    using Face = ReportPageLayout::Face;
    static constexpr qsizetype kKept = 4096;

    struct Shaped {
        QList<QGlyphRun> runs; // placed on a line whose top left is (0, 0)
        qreal width = 0.0;     // natural width: what eliding compares with a box
        qreal advance = 0.0;   // the line's advance: what an alignment takes off the box
        qreal height = 0.0;    // the line's ascent and descent
        // One line with nothing that drawing a text in a box treats apart (line breaks, tabs,
        // length variants): drawn from its runs as QPainter::drawText would draw it.
        bool plain = false;

        // Draws the runs in `box` where QPainter::drawText(box, alignment, text) puts the text,
        // with the painter's font (the one shaped with) and pen. False, with nothing drawn, for
        // a text that is not plain, one centred across (drawText rounds that place) and one
        // that overflows the box (drawText clips it).
        bool drawIn(QPainter& painter, const QRectF& box, Qt::Alignment alignment) const;
    };

    ShapedTextCache();

    // The shape of `text` in `face`, laid out in `font` (the painter's, resolved for its device)
    // for a painter of `direction`.
    const Shaped& shaped(Face face, const QString& text, const QFont& font,
                         Qt::LayoutDirection direction);
    // The faces' fonts change.
    void clear();

private:
    static Shaped shape(const QString& text, const QFont& font, Qt::LayoutDirection direction);

    QList<QHash<QString, Shaped>> kept_; // by Face
    Qt::LayoutDirection direction_ = Qt::LeftToRight;
};

} // namespace qr
