#pragma once

#include "qr/ReportPageLayout.h"

#include <QRectF>
#include <QString>

namespace qr {

// One text a page draws, as its composer lays it out: the whole text (before a box too narrow
// cuts it short), its box in the shared layout's units (ReportPageLayout::shared, from the top
// left of the printable area), how it sits in the box and in which face.
struct PageText {
    QRectF box;
    QString text;
    Qt::Alignment alignment;
    ReportPageLayout::Face face = ReportPageLayout::Face::Body;
};

} // namespace qr
