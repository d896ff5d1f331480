#include "qr/ReportRenderer.h"

#include "qr/ReportError.h"
#include "qr/ReportPageLayout.h"
#include "qr/ValueFormatter.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>

#include <optional>

namespace qr {

namespace {

using Face = ReportPageLayout::Face;

constexpr qreal kPageMarginMm = 10.0;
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

qsizetype fieldIndex(const QStringList& fields, const QString& field)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (fields[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

// One run of painting, from the first page to the grand totals.
class ReportRenderer::Painting {
public:
    Painting(const ReportDefinition& report, const QStringList& filterEntries,
             QPagedPaintDevice& device, const QString& printedAt, const QStringList& fields)
        : report_(report), filterEntries_(filterEntries), device_(device), printedAt_(printedAt),
          layout_(report, device), grandSums_(report.columns.size())
    {
        mapFields(fields);
        if (!painter_.begin(&device_))
            throw ReportError(
                QStringLiteral("Não foi possível começar a imprimir o relatório \"%1\".")
                    .arg(report_.title));
        startPage();
    }

    void row(const QVariantList& values)
    {
        QList<QVariant> keys;
        for (qsizetype level = 0; level < report_.groups.size(); ++level)
            keys << valueAt(values, groupKeys_[level]);
        const qsizetype changed = firstChangedGroup(keys);
        closeGroupsFrom(changed);
        for (qsizetype level = changed; level < keys.size(); ++level)
            openGroup(level, keys[level], shownGroup(level, values));
        drawDetail(values);
        addToSums(values);
        ++rows_;
    }

    void finish()
    {
        closeGroupsFrom(0);
        if (rows_ == 0)
            drawNoRows();
        if (!report_.totals.isEmpty())
            drawSums(QStringLiteral("Total geral"), report_.totals, grandSums_, 0.0);
        if (!painter_.end())
            throw ReportError(
                QStringLiteral("Não foi possível concluir a impressão do relatório \"%1\".")
                    .arg(report_.title));
    }

    int pages() const { return pages_; }
    qint64 rows() const { return rows_; }

private:
    struct OpenGroup {
        QVariant key;
        QString shown;
        QList<Amount> sums;
    };

    void mapFields(const QStringList& fields)
    {
        for (const ReportColumn& column : report_.columns)
            columnFields_ << requireField(fields, column.field);
        for (const ReportGroup& group : report_.groups) {
            groupFields_ << requireField(fields, group.field);
            groupKeys_ << (group.key.isEmpty() ? groupFields_.constLast()
                                               : requireField(fields, group.key));
        }
    }

    // The group's text; a group whose text is null (a code without a name) shows its code.
    QString shownGroup(qsizetype level, const QVariantList& values) const
    {
        const ReportGroup& group = report_.groups[level];
        const QString shown =
            formatter_.display(valueAt(values, groupFields_[level]), group.format);
        if (!shown.isEmpty() || group.key.isEmpty())
            return shown;
        return QStringLiteral("%1 - (sem nome)")
            .arg(formatter_.display(valueAt(values, groupKeys_[level]), FieldFormat::Text));
    }

    qsizetype requireField(const QStringList& fields, const QString& field) const
    {
        const qsizetype index = fieldIndex(fields, field);
        if (index < 0)
            throw ReportError(QStringLiteral("O campo \"%1\" do relatório \"%2\" não está no "
                                             "resultado da consulta.")
                                  .arg(field, report_.title));
        return index;
    }

    static QVariant valueAt(const QVariantList& values, qsizetype index)
    {
        return index < values.size() ? values[index] : QVariant();
    }

    qsizetype firstChangedGroup(const QList<QVariant>& keys) const
    {
        for (qsizetype level = 0; level < openGroups_.size(); ++level) {
            if (openGroups_[level].key != keys[level])
                return level;
        }
        return openGroups_.size();
    }

    void startPage()
    {
        if (pages_ > 0 && !device_.newPage())
            throw ReportError(QStringLiteral("Não foi possível começar a página %1 do relatório.")
                                  .arg(pages_ + 1));
        ++pages_;
        y_ = 0.0;
        drawPageHeader();
        drawColumnHeadings();
        for (qsizetype level = 0; level < openGroups_.size(); ++level)
            drawGroupHeader(level, openGroups_[level].shown + QStringLiteral(" (continuação)"));
    }

    void ensureRoom(qreal height)
    {
        if (y_ + height > layout_.height())
            startPage();
    }

    void drawPageHeader()
    {
        const qreal width = layout_.width();
        const QRectF titleLine(0.0, y_, width, layout_.titleLineHeight());
        use(Face::Body);
        const QString page = QStringLiteral("Página %1").arg(pages_);
        painter_.drawText(titleLine, Qt::AlignRight | Qt::AlignVCenter, page);
        const qreal pageWidth = metrics_->horizontalAdvance(page);
        use(Face::Title);
        drawElided(QRectF(0.0, y_, width - pageWidth - layout_.mm(kFilterGapMm),
                          layout_.titleLineHeight()),
                   Qt::AlignLeft | Qt::AlignVCenter, report_.title);
        y_ += layout_.titleLineHeight();

        use(Face::Body);
        painter_.drawText(QRectF(0.0, y_, width, layout_.lineHeight()),
                          Qt::AlignRight | Qt::AlignVCenter,
                          QStringLiteral("Emitido em %1").arg(printedAt_));
        y_ += layout_.lineHeight();
        drawFilter();
        y_ += layout_.mm(1.0);
        drawRule();
    }

    // The filter entries side by side, wrapping onto as many lines as they need.
    void drawFilter()
    {
        if (filterEntries_.isEmpty())
            return;
        use(Face::Body);
        const qreal gap = layout_.mm(kFilterGapMm);
        qreal x = 0.0;
        for (const QString& entry : filterEntries_) {
            const qreal width = std::min(metrics_->horizontalAdvance(entry), layout_.width());
            if (x > 0.0 && x + width > layout_.width()) {
                y_ += layout_.lineHeight();
                x = 0.0;
            }
            drawElided(QRectF(x, y_, width, layout_.lineHeight()), Qt::AlignLeft | Qt::AlignVCenter,
                       entry);
            x += width + gap;
        }
        y_ += layout_.lineHeight();
    }

    void drawColumnHeadings()
    {
        use(Face::Bold);
        for (qsizetype column = 0; column < report_.columns.size(); ++column) {
            const ReportColumn& definition = report_.columns[column];
            drawElided(layout_.cell(column, y_, layout_.lineHeight()),
                       alignmentOf(definition.alignment), definition.label);
        }
        y_ += layout_.lineHeight();
        drawRule();
    }

    void drawGroupHeader(qsizetype level, const QString& shown)
    {
        const ReportGroup& group = report_.groups[level];
        const qreal indent = layout_.mm(kGroupIndentMm) * static_cast<qreal>(level);
        use(Face::Bold);
        drawElided(QRectF(indent, y_, layout_.width() - indent, layout_.lineHeight()),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("%1: %2").arg(group.label, shown));
        y_ += layout_.lineHeight();
    }

    void openGroup(qsizetype level, const QVariant& key, const QString& shown)
    {
        // A header never stands alone at the foot of a page.
        ensureRoom(2 * layout_.lineHeight());
        drawGroupHeader(level, shown);
        openGroups_.append({key, shown, QList<Amount>(report_.columns.size())});
    }

    void closeGroupsFrom(qsizetype level)
    {
        while (openGroups_.size() > level) {
            const qsizetype closing = openGroups_.size() - 1;
            const ReportGroup& group = report_.groups[closing];
            const qreal indent = layout_.mm(kGroupIndentMm) * static_cast<qreal>(closing);
            drawSums(QStringLiteral("Subtotal %1: %2").arg(group.label, openGroups_[closing].shown),
                     group.subtotals, openGroups_[closing].sums, indent);
            openGroups_.removeLast();
        }
    }

    void drawDetail(const QVariantList& values)
    {
        ensureRoom(layout_.lineHeight());
        use(Face::Body);
        for (qsizetype column = 0; column < report_.columns.size(); ++column) {
            const ReportColumn& definition = report_.columns[column];
            const QString text =
                formatter_.display(valueAt(values, columnFields_[column]), definition.format);
            const QRectF box = layout_.cell(column, y_, layout_.lineHeight());
            if (isAmount(definition.format))
                drawWhole(box, alignmentOf(definition.alignment), text);
            else
                drawElided(box, alignmentOf(definition.alignment), text);
        }
        y_ += layout_.lineHeight();
    }

    void addToSums(const QVariantList& values)
    {
        for (qsizetype column = 0; column < report_.columns.size(); ++column) {
            const auto amount = formatter_.amount(valueAt(values, columnFields_[column]),
                                                  report_.columns[column].format);
            if (!amount)
                continue;
            add(grandSums_[column], *amount, column);
            for (OpenGroup& group : openGroups_)
                add(group.sums[column], *amount, column);
        }
    }

    void add(Amount& sum, const Amount& amount, qsizetype column) const
    {
        if (!sum.add(amount))
            throw ReportError(QStringLiteral("A soma da coluna \"%1\" do relatório \"%2\" passou "
                                             "do maior valor que se pode somar.")
                                  .arg(report_.columns[column].label, report_.title));
    }

    // A footer line: the label left of the first summed column (on a line of its own when it
    // does not fit there), the sums under their columns.
    void drawSums(const QString& label, const QStringList& fields, const QList<Amount>& sums,
                  qreal indent)
    {
        QList<qsizetype> columns;
        for (const QString& field : fields)
            columns << report_.columnIndex(field);
        const qsizetype first = columns.isEmpty()
                                    ? report_.columns.size()
                                    : *std::min_element(columns.begin(), columns.end());
        use(Face::Bold);
        const qreal labelRoom =
            first < report_.columns.size() ? layout_.columnLeft(first) : layout_.width();
        const bool ownLine = metrics_->horizontalAdvance(label) + indent > labelRoom;

        ensureRoom((ownLine ? 2 : 1) * layout_.lineHeight());
        use(Face::Bold);
        const QRectF labelBox(indent, y_, (ownLine ? layout_.width() : labelRoom) - indent,
                              layout_.lineHeight());
        drawElided(labelBox, Qt::AlignLeft | Qt::AlignVCenter, label);
        if (ownLine)
            y_ += layout_.lineHeight();
        for (const qsizetype column : columns) {
            const ReportColumn& definition = report_.columns[column];
            drawSumRule(column);
            drawWhole(layout_.cell(column, y_, layout_.lineHeight()),
                      alignmentOf(definition.alignment),
                      formatter_.displayAmount(sums[column], definition.format));
        }
        y_ += layout_.lineHeight();
    }

    void drawNoRows()
    {
        ensureRoom(layout_.lineHeight());
        use(Face::Body);
        painter_.drawText(QRectF(0.0, y_, layout_.width(), layout_.lineHeight()),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          QStringLiteral("Nenhum registro encontrado."));
        y_ += layout_.lineHeight();
    }

    void drawRule()
    {
        painter_.setPen(QPen(Qt::black, layout_.mm(kRuleMm)));
        painter_.drawLine(QPointF(0.0, y_), QPointF(layout_.width(), y_));
        y_ += layout_.mm(1.0);
    }

    void drawSumRule(qsizetype column)
    {
        painter_.setPen(QPen(Qt::black, layout_.mm(kRuleMm)));
        const qreal left = layout_.columnLeft(column) + layout_.mm(1.0);
        const qreal right =
            layout_.columnLeft(column) + layout_.columnWidth(column) - layout_.mm(1.0);
        painter_.drawLine(QPointF(left, y_), QPointF(right, y_));
    }

    void use(Face face)
    {
        painter_.setFont(layout_.font(face));
        metrics_ = &layout_.metrics(face);
    }

    void drawElided(const QRectF& box, Qt::Alignment alignment, const QString& text)
    {
        if (text.isEmpty())
            return;
        painter_.drawText(box, alignment, metrics_->elidedText(text, Qt::ElideRight, box.width()));
    }

    static bool isAmount(FieldFormat format)
    {
        return format == FieldFormat::Money || format == FieldFormat::Integer;
    }

    // An amount is never cut: one wider than its box is set in a font small enough to fit.
    void drawWhole(const QRectF& box, Qt::Alignment alignment, const QString& text)
    {
        if (text.isEmpty() || box.width() <= 0.0)
            return;
        const qreal width = metrics_->horizontalAdvance(text);
        if (width <= box.width()) {
            painter_.drawText(box, alignment, text);
            return;
        }
        const QFont kept = painter_.font();
        QFont smaller = kept;
        smaller.setPointSizeF(kept.pointSizeF() * 0.98 * box.width() / width);
        painter_.setFont(smaller);
        painter_.drawText(box, alignment | Qt::TextDontClip, text);
        painter_.setFont(kept);
    }

    const ReportDefinition& report_;
    const QStringList& filterEntries_;
    QPagedPaintDevice& device_;
    const QString printedAt_;
    const ReportPageLayout layout_;
    const ValueFormatter formatter_;
    QPainter painter_;
    const QFontMetricsF* metrics_ = nullptr; // of the painter's font
    QList<qsizetype> columnFields_;
    QList<qsizetype> groupFields_;
    QList<qsizetype> groupKeys_;
    QList<OpenGroup> openGroups_;
    QList<Amount> grandSums_;
    qreal y_ = 0.0;
    int pages_ = 0;
    qint64 rows_ = 0;
};

ReportRenderer::ReportRenderer(ReportDefinition report, QStringList filterEntries,
                               QPagedPaintDevice& device, QDateTime printedAt)
    : report_(std::move(report)), filterEntries_(std::move(filterEntries)), device_(device),
      printedAt_(printedAt.toString(QStringLiteral("dd/MM/yyyy HH:mm")))
{
}

ReportRenderer::~ReportRenderer() = default;

void ReportRenderer::preparePage(QPagedPaintDevice& device, PageOrientation orientation)
{
    device.setPageLayout(QPageLayout(
        QPageSize(QPageSize::A4),
        orientation == PageOrientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF(kPageMarginMm, kPageMarginMm, kPageMarginMm, kPageMarginMm),
        QPageLayout::Millimeter));
}

void ReportRenderer::begin(const QStringList& fields)
{
    painting_ = std::make_unique<Painting>(report_, filterEntries_, device_, printedAt_, fields);
}

void ReportRenderer::row(const QVariantList& values)
{
    painting_->row(values);
}

void ReportRenderer::end()
{
    painting_->finish();
}

int ReportRenderer::pageCount() const
{
    return painting_ ? painting_->pages() : 0;
}

qint64 ReportRenderer::rowCount() const
{
    return painting_ ? painting_->rows() : 0;
}

} // namespace qr
