/*
 * Turns group events into lines placed down a page by one running position, y_, which moves by the
 * same amounts whether the page is painted, read as text or only laid out, so page breaks do not
 * depend on the target. An event asks ensureRoom() for its height, which may start the next page,
 * and then draws through helpers that hand each text to the target or to the painter. begin() must
 * come before the events, and setEngine() before any row that is drawn.
 */
#include "qr/PageComposer.h"

#include "qr/CountText.h"

#include <QPainter>

#include <algorithm>

namespace qr {

namespace {

constexpr qreal kGroupIndentMm = 3.0;
constexpr qreal kFilterGapMm = 6.0;
constexpr qreal kRuleMm = 0.2;

Qt::Alignment alignmentOf(ColumnAlignment alignment)
{
    switch (alignment) {
    case ColumnAlignment::Center:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case ColumnAlignment::Right:
        return Qt::AlignRight | Qt::AlignVCenter;
    case ColumnAlignment::Left:
        break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// Decides whether a cell's text that is too wide is shrunk or elided.
bool isAmount(FieldFormat format)
{
    return format == FieldFormat::Money || format == FieldFormat::Integer;
}

} // namespace

PageComposer::PageComposer(const ReportDefinition& report, const QStringList& filterEntries,
                           const QString& printedAt, Target& target)
    : report_(report), filterEntries_(filterEntries), printedAt_(printedAt), target_(target),
      layout_(ReportPageLayout::shared(report))
{
}

void PageComposer::begin(int number)
{
    startPage(number);
}

void PageComposer::groupStarted(qsizetype level, const QString& shown)
{
    // The header takes one line but asks for two, to keep a following line with it: at 85 of 100
    // with lines of 10 it would fit alone, yet 105 is over and the page turns. The engine has not
    // opened this group yet, so the new page repeats only the outer ones.
    ensureRoom(2 * layout_.lineHeight());
    drawGroupHeader(level, shown);
}

void PageComposer::detail(const QVariantList& values)
{
    ensureRoom(layout_.lineHeight());
    // Numbered after ensureRoom(), because a new page sets the count back to zero and its first
    // row must be row 0.
    row_ = rowsOnPage_++;
    if (drawing()) {
        use(Face::Body);
        for (qsizetype column = 0; column < report_.columns.size(); ++column) {
            const ReportColumn& definition = report_.columns[column];
            const qsizetype field = engine_->columnField(column);
            // A field past the end of a short row is formatted as a null value.
            const QString text = formatter_.display(
                field < values.size() ? values[field] : QVariant(), definition.format);
            const QRectF box = layout_.cell(column, y_, layout_.lineHeight());
            if (isAmount(definition.format))
                drawWhole(box, alignmentOf(definition.alignment), text);
            else
                drawElided(box, alignmentOf(definition.alignment), text);
        }
    }
    // Texts outside the rows, such as headers and footers, are told with row -1.
    row_ = -1;
    y_ += layout_.lineHeight();
}

void PageComposer::groupEnded(qsizetype level, const QString& shown, const QList<Amount>& sums)
{
    // The group is still open in the engine while its end is told, so a footer that moves to a new
    // page stands there under its group's repeated header.
    const ReportGroup& group = report_.groups[level];
    // The same indent as the group's header: level 2 starts 6 mm in.
    const qreal indent = layout_.mm(kGroupIndentMm) * static_cast<qreal>(level);
    drawSums(QStringLiteral("Subtotal %1: %2").arg(group.label, shown), group.subtotals, sums,
             indent);
}

void PageComposer::noRows()
{
    ensureRoom(layout_.lineHeight());
    if (drawing()) {
        use(Face::Body);
        drawPlain(QRectF(0.0, y_, layout_.width(), layout_.lineHeight()),
                  Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Nenhum registro encontrado."));
    }
    y_ += layout_.lineHeight();
}

void PageComposer::grandTotal(const QList<Amount>& sums)
{
    if (!report_.totals.isEmpty())
        drawSums(QStringLiteral("Total geral"), report_.totals, sums, 0.0);
}

QPainter* PageComposer::startHeaderPage(int number)
{
    openPage(number);
    return painter_;
}

void PageComposer::openPage(int number)
{
    page_ = number;
    y_ = 0.0;
    rowsOnPage_ = 0;
    painter_ = target_.startPage(number);
    // The target is asked about reading only when it gave no painter, so a page is either painted
    // or told, not both.
    reading_ = !painter_ && target_.readsTexts(number);
    // Must come before the page header, whose first use() on a painted page takes a font from
    // paintFonts_.
    if (painter_)
        scaleFonts(painter_->device()->logicalDpiY());
    drawPageHeader();
}

void PageComposer::startPage(int number)
{
    openPage(number);
    drawColumnHeadings();
    if (!engine_)
        return;
    const QList<GroupEngine::OpenGroup>& open = engine_->state().open;
    // The repeated headers are drawn without ensureRoom(), which would call back into startPage().
    for (qsizetype level = 0; level < open.size(); ++level)
        drawGroupHeader(level, open[level].shown + QStringLiteral(" (continuação)"));
}

void PageComposer::ensureRoom(qreal height)
{
    // A block that ends exactly at the page's foot still fits. The room is checked once and not
    // again on the new page.
    if (y_ + height > layout_.height())
        startPage(page_ + 1);
}

QString PageComposer::pageNumberText(int page, int total)
{
    return QStringLiteral("Página %1 de %2")
        .arg(GroupedNumber(page), total > 0 ? GroupedNumber(total) : QStringLiteral("…"));
}

void PageComposer::drawPageHeader()
{
    const qreal width = layout_.width();
    if (drawing()) {
        const QRectF titleLine(0.0, y_, width, layout_.titleLineHeight());
        use(Face::Body);
        const QString page = pageNumberText(page_, pageTotal_);
        drawPlain(titleLine, Qt::AlignRight | Qt::AlignVCenter, page);
        // The page number is measured in the body face before the title's face is set, and the
        // title gets what is left: of 190 mm with a number 30 mm wide, 190 - 30 - 6 = 154 mm.
        const qreal pageWidth = metrics_->horizontalAdvance(page);
        use(Face::Title);
        drawElided(QRectF(0.0, y_, width - pageWidth - layout_.mm(kFilterGapMm),
                          layout_.titleLineHeight()),
                   Qt::AlignLeft | Qt::AlignVCenter, report_.title);
    }
    y_ += layout_.titleLineHeight();

    if (drawing()) {
        use(Face::Body);
        drawPlain(QRectF(0.0, y_, width, layout_.lineHeight()), Qt::AlignRight | Qt::AlignVCenter,
                  QStringLiteral("Emitido em %1").arg(printedAt_));
    }
    y_ += layout_.lineHeight();
    drawFilter();
    y_ += layout_.mm(1.0);
    drawRule();
}

// The filter entries side by side, wrapping onto as many lines as they need.
void PageComposer::drawFilter()
{
    if (filterEntries_.isEmpty())
        return;
    // The wrapping is measured with the layout's metrics, so the block has the same height on a
    // page that is not drawn.
    const QFontMetricsF& metrics = layout_.metrics(Face::Body);
    if (drawing())
        use(Face::Body);
    const qreal gap = layout_.mm(kFilterGapMm);
    qreal x = 0.0;
    for (const QString& entry : filterEntries_) {
        // An entry wider than the page is held to one full line and elided there.
        const qreal width = std::min(metrics.horizontalAdvance(entry), layout_.width());
        // The test on x keeps an entry at the start of a line from wrapping again. On a width of
        // 100 with a gap of 6, entries of 60 and 40 would end at 106, so the second goes to the
        // next line.
        if (x > 0.0 && x + width > layout_.width()) {
            y_ += layout_.lineHeight();
            x = 0.0;
        }
        drawElided(QRectF(x, y_, width, layout_.lineHeight()), Qt::AlignLeft | Qt::AlignVCenter,
                   entry);
        x += width + gap;
    }
    // The loop moves down only between lines; the last line's height is added here.
    y_ += layout_.lineHeight();
}

void PageComposer::drawColumnHeadings()
{
    if (drawing()) {
        use(Face::Bold);
        for (qsizetype column = 0; column < report_.columns.size(); ++column) {
            const ReportColumn& definition = report_.columns[column];
            drawElided(layout_.cell(column, y_, layout_.lineHeight()),
                       alignmentOf(definition.alignment), definition.label);
        }
    }
    y_ += layout_.lineHeight();
    drawRule();
}

void PageComposer::drawGroupHeader(qsizetype level, const QString& shown)
{
    if (drawing()) {
        const ReportGroup& group = report_.groups[level];
        const qreal indent = layout_.mm(kGroupIndentMm) * static_cast<qreal>(level);
        use(Face::Bold);
        drawElided(QRectF(indent, y_, layout_.width() - indent, layout_.lineHeight()),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("%1: %2").arg(group.label, shown));
    }
    y_ += layout_.lineHeight();
}

// A footer line: the label left of the first summed column (on a line of its own when it does
// not fit there), the sums under their columns.
void PageComposer::drawSums(const QString& label, const QStringList& fields,
                            const QList<Amount>& sums, qreal indent)
{
    QList<qsizetype> columns;
    // The fields must name columns of the report, as the indexes found here pick the cells and the
    // sums below.
    for (const QString& field : fields)
        columns << report_.columnIndex(field);
    // Without fields this is one past the last column, which gives the label the whole width.
    const qsizetype first = columns.isEmpty() ? report_.columns.size()
                                              : *std::min_element(columns.begin(), columns.end());
    const qreal labelRoom =
        first < report_.columns.size() ? layout_.columnLeft(first) : layout_.width();
    // A label 50 wide with an indent of 3 needs 53: it shares the line when the first summed
    // column starts at 60, and gets its own when that column starts at 40.
    const bool ownLine = layout_.metrics(Face::Bold).horizontalAdvance(label) + indent > labelRoom;

    // Both lines are asked for at once, so that a label is not parted from its sums by a page
    // break.
    ensureRoom((ownLine ? 2 : 1) * layout_.lineHeight());
    if (drawing()) {
        use(Face::Bold);
        const QRectF labelBox(indent, y_, (ownLine ? layout_.width() : labelRoom) - indent,
                              layout_.lineHeight());
        drawElided(labelBox, Qt::AlignLeft | Qt::AlignVCenter, label);
    }
    if (ownLine)
        y_ += layout_.lineHeight();
    if (drawing()) {
        for (const qsizetype column : columns) {
            const ReportColumn& definition = report_.columns[column];
            drawSumRule(column);
            drawWhole(layout_.cell(column, y_, layout_.lineHeight()),
                      alignmentOf(definition.alignment),
                      formatter_.displayAmount(sums[column], definition.format));
        }
    }
    y_ += layout_.lineHeight();
}

void PageComposer::drawRule()
{
    // Tests the painter and not drawing(): a page whose texts are read has no painter, and a rule
    // has no text to tell.
    if (painter_) {
        painter_->setPen(QPen(Qt::black, layout_.mm(kRuleMm)));
        painter_->drawLine(QPointF(0.0, y_), QPointF(layout_.width(), y_));
    }
    y_ += layout_.mm(1.0);
}

void PageComposer::drawSumRule(qsizetype column)
{
    if (!painter_)
        return;
    painter_->setPen(QPen(Qt::black, layout_.mm(kRuleMm)));
    // Drawn 1 mm short on both sides, so the rules of neighbouring columns do not join. y_ stays
    // where it is, as the sum's cell starts at the same height.
    const qreal left = layout_.columnLeft(column) + layout_.mm(1.0);
    const qreal right = layout_.columnLeft(column) + layout_.columnWidth(column) - layout_.mm(1.0);
    painter_->drawLine(QPointF(left, y_), QPointF(right, y_));
}

// The painter maps the layout's units onto the device, so a font sized for the device's
// resolution would be scaled twice: it is sized for the layout's instead.
void PageComposer::scaleFonts(int deviceDpi)
{
    // fontsDpi_ starts at 0, so the first painted page builds the fonts; later pages rebuild them
    // only for another resolution.
    if (deviceDpi == fontsDpi_)
        return;
    fontsDpi_ = deviceDpi;
    paintFonts_.clear();
    // The kept shapes were made with the old fonts and must go with them.
    shapes_.clear();
    // use() indexes paintFonts_ by the face's value, so this order must follow the enumeration's.
    for (const Face face : {Face::Title, Face::Body, Face::Bold}) {
        QFont font = layout_.font(face);
        // On a device with twice the layout's resolution, 10 pt becomes 5 pt.
        font.setPointSizeF(font.pointSizeF() * ReportPageLayout::kDotsPerInch / deviceDpi);
        paintFonts_ << font;
    }
}

void PageComposer::use(Face face)
{
    if (painter_)
        painter_->setFont(paintFonts_[static_cast<qsizetype>(face)]);
    // The metrics stay the layout's even when the painter's font is rescaled, because boxes are in
    // the layout's units.
    metrics_ = &layout_.metrics(face);
    face_ = face;
}

// On a page whose texts are read, the text goes to the target instead of being drawn.
bool PageComposer::told(const QRectF& box, Qt::Alignment alignment, const QString& text)
{
    if (!reading_)
        return false;
    // The text is told whole with its box; eliding and shrinking happen only when painting.
    target_.text({box, text, alignment, face_, row_});
    return true;
}

void PageComposer::drawPlain(const QRectF& box, Qt::Alignment alignment, const QString& text)
{
    // Callers check drawing() first: on a page neither read nor painted, painter_ is null here.
    if (told(box, alignment, text))
        return;
    painter_->drawText(box, alignment, text);
}

// A text that fits its box drawn from its kept shape, on a device at the layout's resolution,
// whose fonts are the layout's own (on others the layout's measures decide what fits).
bool PageComposer::drawShaped(const QRectF& box, Qt::Alignment alignment, const QString& text)
{
    if (fontsDpi_ != ReportPageLayout::kDotsPerInch)
        return false;
    const ShapedTextCache::Shaped& shaped =
        shapes_.shaped(face_, text, painter_->font(), painter_->layoutDirection());
    return shaped.width <= box.width() && shaped.drawIn(*painter_, box, alignment);
}

void PageComposer::drawElided(const QRectF& box, Qt::Alignment alignment, const QString& text)
{
    // told() comes last because it acts as well as answers: an empty text must not reach the
    // target.
    if (!drawing() || text.isEmpty() || told(box, alignment, text))
        return;
    if (drawShaped(box, alignment, text))
        return;
    painter_->drawText(box, alignment, metrics_->elidedText(text, Qt::ElideRight, box.width()));
}

// An amount is never cut: one wider than its box is set in a font small enough to fit.
void PageComposer::drawWhole(const QRectF& box, Qt::Alignment alignment, const QString& text)
{
    // A box without width would bring the font size below down to zero or less.
    if (!drawing() || text.isEmpty() || box.width() <= 0.0 || told(box, alignment, text))
        return;
    if (drawShaped(box, alignment, text))
        return;
    const qreal width = metrics_->horizontalAdvance(text);
    if (width <= box.width()) {
        painter_->drawText(box, alignment, text);
        return;
    }
    const QFont kept = painter_->font();
    QFont smaller = kept;
    // The 0.98 leaves a little slack: a 10 pt text 120 wide in a box of 100 is set in about 8.17
    // pt.
    smaller.setPointSizeF(kept.pointSizeF() * 0.98 * box.width() / width);
    painter_->setFont(smaller);
    painter_->drawText(box, alignment | Qt::TextDontClip, text);
    // detail() sets the face once for a whole row, so the next cell relies on the font being put
    // back.
    painter_->setFont(kept);
}

} // namespace qr
