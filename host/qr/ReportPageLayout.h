#pragma once

#include "qr/ReportDefinition.h"

#include <QFont>
#include <QList>
#include <QRectF>

class QPaintDevice;

namespace qr {

// Where things go on one page of a report, in the device's own units: the printable width and
// height, the columns' places (shrunk in proportion when the definition's widths do not fit) and
// the fonts with their line heights.
class ReportPageLayout {
public:
    ReportPageLayout(const ReportDefinition& report, QPaintDevice& device);

    qreal mm(qreal millimetres) const { return millimetres * dotsPerMm_; }
    qreal width() const { return width_; }
    qreal height() const { return height_; }

    // The text box of a column on a line starting at `top`, inside the column's padding.
    QRectF cell(qsizetype column, qreal top, qreal lineHeight) const;
    // The text box spanning the columns before `column` (the whole line when it is the first).
    QRectF spanBefore(qsizetype column, qreal top, qreal lineHeight) const;
    qreal columnLeft(qsizetype column) const { return lefts_[column]; }
    qreal columnWidth(qsizetype column) const { return widths_[column]; }

    const QFont& titleFont() const { return titleFont_; }
    const QFont& bodyFont() const { return bodyFont_; }
    const QFont& boldFont() const { return boldFont_; }
    qreal titleLineHeight() const { return titleLine_; }
    qreal lineHeight() const { return bodyLine_; }

private:
    qreal dotsPerMm_;
    qreal width_;
    qreal height_;
    QList<qreal> lefts_;
    QList<qreal> widths_;
    QFont titleFont_;
    QFont bodyFont_;
    QFont boldFont_;
    qreal titleLine_;
    qreal bodyLine_;
};

} // namespace qr
