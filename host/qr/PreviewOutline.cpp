/*
 * Fills a tree with one row per outline entry, in the outline's own order, while the run makes its
 * pages. Each refresh first rewrites the rows whose groups were still open, then appends the
 * entries past the last one shown. A row carries its entry's index, by which later refreshes and
 * clicks look the entry up again. A click or Enter ends in the jump signal with the entry's page
 * and position.
 */
#include "qr/PreviewOutline.h"

#include "qr/ReportOutline.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>

#include <algorithm>

namespace qr {

namespace {

// The header labels set in the constructor follow this order.
enum Column { kGroup, kPage, kSubtotal };
constexpr int kIndexRole = Qt::UserRole;

} // namespace

PreviewOutline::PreviewOutline(const ReportOutline& outline, QWidget* parent)
    : QTreeWidget(parent), outline_(outline)
{
    setObjectName(QStringLiteral("trvMapaRelatorio"));
    setAccessibleName(QStringLiteral("Mapa do relatório"));
    setAccessibleDescription(QStringLiteral(
        "Os grupos do relatório; Enter vai à página do grupo. F9 mostra ou oculta."));
    setColumnCount(3);
    setHeaderLabels(
        {QStringLiteral("Grupo"), QStringLiteral("Página"), QStringLiteral("Subtotal")});
    header()->setStretchLastSection(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAllColumnsShowFocus(true);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { activate(item); });
    connect(this, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { activate(item); });
}

QSize PreviewOutline::sizeHint() const
{
    const int glimpse = fontMetrics().horizontalAdvance(QStringLiteral("Despesas: 000.000,00"));
    const int wanted = columnWidth(kGroup) + columnWidth(kPage) + glimpse +
                       verticalScrollBar()->sizeHint().width() + 2 * frameWidth();
    // The width stays between 30 and 60 digits: with digits 8 pixels wide, a wanted 700 becomes
    // 480 and a wanted 100 becomes 240.
    const int least = fontMetrics().horizontalAdvance(u'0') * 30;
    return {std::clamp(wanted, least, least * 2), QTreeWidget::sizeHint().height()};
}

qsizetype PreviewOutline::indexOf(const QTreeWidgetItem* item)
{
    return item ? item->data(kGroup, kIndexRole).toLongLong() : -1;
}

bool PreviewOutline::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool moves = key->key() == Qt::Key_Home || key->key() == Qt::Key_End ||
                           key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown;
        // Accepting the override makes Qt send the key to this widget as a plain key press instead
        // of firing a shortcut bound to it. The keypad flag is masked out so that Home on the
        // number pad counts too; with Ctrl or Shift the key takes the usual way.
        if (moves && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            event->accept();
            return true;
        }
    }
    return QTreeWidget::event(event);
}

void PreviewOutline::refresh(int pagesMade, bool over)
{
    // Older rows come first, so that rows added by this same call are not filled twice.
    updateOpen();
    addEntries(pagesMade, over);
}

void PreviewOutline::addEntries(int pagesMade, bool over)
{
    const QList<OutlineEntry> entries = outline_.from(shown_);
    const bool first = topLevelItemCount() == 0;
    for (const OutlineEntry& entry : entries) {
        // Stops instead of skipping, so the rows stay an unbroken run of entries from 0 and shown_
        // is both their count and the next index. With 3 pages made, an entry on page 4 waits for
        // a later refresh.
        if (!over && entry.page > pagesMade)
            break;
        // A level deeper than the path has no parent row, so it is pulled up: with one row in the
        // path, level 3 becomes 1.
        const int level = std::clamp(entry.level, 0, static_cast<int>(path_.size()));
        // Cuts the path back to the new row's ancestors: with rows at levels 0, 1 and 2, an entry
        // of level 1 keeps just the first, its parent.
        path_.resize(level);
        auto* item = level == 0 ? new QTreeWidgetItem(this) : new QTreeWidgetItem(path_.back());
        item->setData(kGroup, kIndexRole, static_cast<qlonglong>(shown_));
        item->setTextAlignment(kPage, Qt::AlignRight | Qt::AlignVCenter);
        item->setExpanded(true);
        fill(*item, shown_);
        if (!entry.closed)
            waiting_ << item;
        path_ << item;
        ++shown_;
    }
    // Done for the first rows alone, so later refreshes keep the user's current row and column
    // widths. The size hint depends on those widths, hence updateGeometry after them.
    if (first && topLevelItemCount() > 0) {
        setCurrentItem(topLevelItem(0));
        resizeColumnToContents(kGroup);
        resizeColumnToContents(kPage);
        updateGeometry();
    }
}

// The groups still open when last seen: their subtotals come as they close.
void PreviewOutline::updateOpen()
{
    QList<QTreeWidgetItem*> still;
    for (QTreeWidgetItem* item : std::as_const(waiting_)) {
        const qsizetype index = indexOf(item);
        fill(*item, index);
        if (!outline_.at(index).closed)
            still << item;
    }
    waiting_ = still;
}

void PreviewOutline::fill(QTreeWidgetItem& item, qsizetype index)
{
    const OutlineEntry entry = outline_.at(index);
    item.setText(kGroup, entry.shown);
    item.setText(kPage, QString::number(entry.page));
    item.setText(kSubtotal, entry.subtotal);
    item.setToolTip(kGroup, entry.subtotal.isEmpty()
                                ? entry.shown
                                : QStringLiteral("%1 — %2").arg(entry.shown, entry.subtotal));
}

void PreviewOutline::activate(QTreeWidgetItem* item)
{
    const qsizetype index = indexOf(item);
    if (index < 0)
        return;
    const OutlineEntry entry = outline_.at(index);
    emit jump(entry.page, entry.top);
}

} // namespace qr
