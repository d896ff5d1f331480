#pragma once

#include "qr/ReportDefinition.h"

#include <QFont>
#include <QFontMetricsF>
#include <QList>
#include <QRectF>
#include <QSizeF>

class QPaintDevice;

namespace qr {

// Where things go on one page of a report, in the device's own units: the printable width and
// height, the columns' places (shrunk in proportion when the definition's widths do not fit) and
// the fonts with their line heights.
class ReportPageLayout {
public:
    enum class Face { Title, Body, Bold };

    ReportPageLayout(const ReportDefinition& report, QPaintDevice& device);
    // The page every output shares: A4 in the report's orientation inside 10 mm margins,
    // measured at kDotsPerInch whatever the device, so that a printer, a PDF file and the
    // screen break the pages at the same rows. A device paints it scaled by its resolution.
    static ReportPageLayout shared(const ReportDefinition& report);
    static constexpr int kDotsPerInch = 300;
    static constexpr qreal kMarginMm = 10.0;

    qreal mm(qreal millimetres) const { return millimetres * dotsPerMm_; }
    qreal width() const { return width_; }
    qreal height() const { return height_; }

    // The text box of a column on a line starting at `top`, inside the column's padding.
    QRectF cell(qsizetype column, qreal top, qreal lineHeight) const;
    // The text box spanning the columns before `column` (the whole line when it is the first).
    QRectF spanBefore(qsizetype column, qreal top, qreal lineHeight) const;
    qreal columnLeft(qsizetype column) const { return lefts_[column]; }
    qreal columnWidth(qsizetype column) const { return widths_[column]; }

    const QFont& font(Face face) const { return faces_[index(face)].font; }
    // Measured against the device, so in its units at its resolution.
    const QFontMetricsF& metrics(Face face) const { return faces_[index(face)].metrics; }
    qreal titleLineHeight() const { return titleLine_; }
    qreal lineHeight() const { return bodyLine_; }

private:
    ReportPageLayout(const ReportDefinition& report, QPaintDevice& metrics, QSizeF size);

    qreal dotsPerMm_;
    qreal width_;
    qreal height_;
    QList<qreal> lefts_;
    QList<qreal> widths_;
    struct MeasuredFont {
        QFont font;
        QFontMetricsF metrics;
    };
    static qsizetype index(Face face) { return static_cast<qsizetype>(face); }

    QList<MeasuredFont> faces_; // by Face
    qreal titleLine_;
    qreal bodyLine_;
};

} // namespace qr
