/*
 * Turns double-clicks and keys on the preview into calls of open_ with the chosen group. targets()
 * works out a page's groups and their boxes afresh at each use, in layout units, while toLayout()
 * and toPixels() convert between those and the page view's pixels. marked_ is a position in that
 * list for page_, so it means nothing on another page and is checked against the list before use.
 * pageShown() has to follow each repaint, or clicks and the mark are placed by the old page and
 * zoom.
 */
#include "qr/PreviewDrill.h"

#include "qr/ReportDocument.h"
#include "qr/ReportPageLayout.h"

#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QRubberBand>
#include <QScrollArea>

namespace qr {

namespace {

constexpr qreal kMmPerInch = 25.4;

} // namespace

PreviewDrill::PreviewDrill(QWidget& preview, const ReportDocument& document,
                           const ReportRequest& request, QScrollArea& scroll, QLabel& pageView,
                           Open open)
    : QObject(&preview), document_(document), request_(request), scroll_(scroll),
      pageView_(pageView), open_(std::move(open)), level_(request.report.drillGroup()),
      pageWidth_(ReportPageLayout::shared(request.report).width()),
      pageHeight_(ReportPageLayout::shared(request.report).height())
{
    // A child of the page view, so its geometry is in the same pixels that toPixels() gives.
    mark_ = new QRubberBand(QRubberBand::Rectangle, &pageView_);
    mark_->hide();
    scroll_.installEventFilter(this);
    pageView_.installEventFilter(this);
    const QString label = request.report.groups.value(level_).label.toLower();
    scroll_.setToolTip(QStringLiteral("Duplo clique numa %1, ou Enter na marcada com as setas, "
                                      "abre o relatório detalhado")
                           .arg(label));
}

bool PreviewDrill::isDrillable(const ReportRequest& request)
{
    return request.report.drillGroup() >= 0 && !request.drillReport.title.isEmpty();
}

// On a page with chart columns the boxes are those of the columns, matched to groups by code. On
// other pages they are strips across the full width, worked out from where each group starts and
// ends.
QList<PreviewDrill::Target> PreviewDrill::targets(int page) const
{
    QList<Target> found;
    const QList<OutlineEntry> groups = document_.outline().entries();
    const QList<ChartColumn> columns = document_.chartColumns(page);
    if (!columns.isEmpty()) {
        QHash<QString, qsizetype> byCode;
        for (qsizetype i = 0; i < groups.size(); ++i) {
            if (groups[i].level == level_)
                byCode.insert(groups[i].code, i);
        }
        for (const ChartColumn& column : columns) {
            const auto at = byCode.constFind(column.code);
            // A column whose code matches no group of the drill's level gets no target.
            if (at != byCode.cend())
                found.append({groups[*at], column.box});
        }
        return found;
    }
    for (const OutlineEntry& group : groups) {
        if (group.level != level_ || group.page > page || (group.closed && group.endPage < page))
            continue;
        // A group running from page 2 to page 4 starts at its own top on page 2, fills page 3 from
        // 0 to the page's height, and stops at its own bottom on page 4. A group not closed runs
        // to the foot of the page.
        const double top = group.page == page ? group.top : 0.0;
        const double bottom = group.closed && group.endPage == page ? group.bottom : pageHeight_;
        found.append({group, QRectF(0.0, top, pageWidth_, bottom - top)});
    }
    return found;
}

QString PreviewDrill::markedGroup() const
{
    const QList<Target> shown = targets(page_);
    return marked_ >= 0 && marked_ < shown.size() ? shown[marked_].group.shown : QString();
}

// The mark stops at the ends instead of wrapping: on the last of three groups, a step of 1 leaves
// it there. With no mark yet, just the sign of the step counts.
void PreviewDrill::moveMark(int step)
{
    const QList<Target> shown = targets(page_);
    if (shown.isEmpty())
        return;
    if (marked_ < 0)
        marked_ = step > 0 ? 0 : shown.size() - 1;
    else
        marked_ = std::clamp<qsizetype>(marked_ + step, 0, shown.size() - 1);
    showMark();
}

bool PreviewDrill::drillAt(const QPoint& point)
{
    const QPointF at = toLayout(point);
    for (const Target& target : targets(page_)) {
        // The first match in list order wins. QRectF::contains() includes the edges, so a point on
        // the border of two touching strips goes to the earlier group.
        if (target.box.contains(at)) {
            open_(target.group);
            return true;
        }
    }
    return false;
}

bool PreviewDrill::drillMarked()
{
    const QList<Target> shown = targets(page_);
    if (marked_ < 0 || marked_ >= shown.size())
        return false;
    open_(shown[marked_].group);
    return true;
}

void PreviewDrill::pageShown(int page, qreal dotsPerInch)
{
    dotsPerInch_ = dotsPerInch;
    // The mark is dropped when the page changes; after a mere zoom it stays on its group and is
    // redrawn at the new scale.
    if (page != page_) {
        page_ = page;
        marked_ = -1;
    }
    showMark();
}

// Returning true keeps the event from the watched widget. A left double-click is taken even when
// it hits no group, and the arrows are taken so that they move the mark instead of scrolling.
bool PreviewDrill::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &pageView_ && event->type() == QEvent::MouseButtonDblClick) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            drillAt(mouse->position().toPoint());
            return true;
        }
    }
    if (watched == &scroll_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Combinations with Shift, Ctrl or Alt are left to the scroll area. The keypad flag is let
        // through because the keypad's Enter carries it.
        if (key->modifiers() & ~Qt::KeypadModifier)
            return false;
        switch (key->key()) {
        case Qt::Key_Down:
            moveMark(1);
            return true;
        case Qt::Key_Up:
            moveMark(-1);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The first Enter on a page without a mark just marks its first group; the next one
            // opens it.
            if (marked_ < 0)
                moveMark(1);
            else
                drillMarked();
            return true;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

// The page view shows the page at the preview's zoom, its body inside the page's margins.
QPointF PreviewDrill::toLayout(const QPoint& pixel) const
{
    const qreal dpi = dotsPerInch_;
    const qreal margin = ReportPageLayout::kMarginMm / kMmPerInch;
    // Dividing by the zoom gives inches from the page's edge, so pixel 192 at 96 dots per inch is
    // 2 inches. The margin is then taken off, which makes points in the top or left margin
    // negative.
    return QPointF((pixel.x() / dpi - margin) * ReportPageLayout::kDotsPerInch,
                   (pixel.y() / dpi - margin) * ReportPageLayout::kDotsPerInch);
}

// The inverse of toLayout(); the margin grows with the zoom too. toAlignedRect() rounds outwards,
// so a span from 10.4 to 20.2 covers 10 to 21 and the mark never cuts into its group.
QRect PreviewDrill::toPixels(const QRectF& box) const
{
    const qreal scale = dotsPerInch_ / ReportPageLayout::kDotsPerInch;
    const qreal margin = ReportPageLayout::kMarginMm / kMmPerInch * dotsPerInch_;
    return QRectF(margin + box.left() * scale, margin + box.top() * scale, box.width() * scale,
                  box.height() * scale)
        .toAlignedRect();
}

void PreviewDrill::showMark()
{
    const QList<Target> shown = targets(page_);
    if (marked_ < 0 || marked_ >= shown.size()) {
        mark_->hide();
        return;
    }
    const Target& target = shown[marked_];
    const QRect box = toPixels(target.box);
    mark_->setGeometry(box);
    mark_->show();
    // Brings the middle of the box's top edge into view and scrolls no further than that needs, so
    // the rest of a tall group may stay outside the viewport.
    scroll_.ensureVisible(box.center().x(), box.top(), 0, 0);
    scroll_.setAccessibleDescription(
        QStringLiteral("%1 marcada: Enter abre o relatório detalhado.").arg(target.group.shown));
}

} // namespace qr
