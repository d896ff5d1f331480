#pragma once

#include "qr/OutlineEntry.h"
#include "qr/ReportRequest.h"

#include <QList>
#include <QObject>
#include <QRectF>

#include <functional>

class QLabel;
class QRubberBand;
class QScrollArea;

namespace qr {

class ReportDocument;

// The drill of a preview whose report has one (a summary): a double-click on one of the drill's
// groups on a page (its rows, its subtotal) or on its bars on a chart page, or Enter on the group
// marked with the arrows (Down and Up), asks the preview to open that group's detail.
//
// It watches the page view and its scroll area, children of the preview, and belongs to the
// preview; the document and the request are the preview's and outlive it.
class PreviewDrill : public QObject {
    Q_OBJECT

public:
    // A group of the drill's level on a page, and the box it takes there (in the shared layout's
    // units, from the top left of the page's body).
    struct Target {
        OutlineEntry group;
        QRectF box;
    };

    using Open = std::function<void(const OutlineEntry& group)>;

    PreviewDrill(QWidget& preview, const ReportDocument& document, const ReportRequest& request,
                 QScrollArea& scroll, QLabel& pageView, Open open);

    static bool isDrillable(const ReportRequest& request);

    QList<Target> targets(int page) const;
    // The group marked on the page shown, for Enter; empty when none is.
    QString markedGroup() const;
    // Moves the mark `step` groups on (the first or the last when none is marked).
    void moveMark(int step);
    // Asks for the detail of the group under `point` of the page view; false when none is there.
    bool drillAt(const QPoint& point);
    bool drillMarked();
    // The preview painted page `page` anew at `dotsPerInch` (another page, another zoom): the
    // mark follows.
    void pageShown(int page, qreal dotsPerInch);
    // Where a target's box is on the page view, in its pixels.
    QRect toPixels(const QRectF& box) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointF toLayout(const QPoint& pixel) const;
    void showMark();

    const ReportDocument& document_;
    const ReportRequest& request_;
    QScrollArea& scroll_;
    QLabel& pageView_;
    const Open open_;
    const qsizetype level_;
    const double pageWidth_;
    const double pageHeight_;
    QRubberBand* mark_ = nullptr;
    int page_ = 0;
    qreal dotsPerInch_ = 96.0;
    qsizetype marked_ = -1; // among the page's targets
};

} // namespace qr
