#pragma once

#include "qr/ReportPageLayout.h"

#include <QRectF>
#include <QString>

namespace qr {

// One text a page draws, as its composer lays it out: the whole text (before a box too narrow
// cuts it short), its box in the shared layout's units (ReportPageLayout::shared, from the top
// left of the printable area), how it sits in the box and in which face, and for a cell of a
// row of data, which of the page's rows it belongs to (0 for the first).
struct PageText {
    QRectF box;
    QString text;
    Qt::Alignment alignment;
    ReportPageLayout::Face face = ReportPageLayout::Face::Body;
    int row = -1; // -1: not a row's cell (a heading, a group's line, a sum)
};

} // namespace qr
