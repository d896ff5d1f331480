/*
 * Runs a report's query and paints its rows straight onto a QPdfWriter in one pass, with the time
 * from query to closed file as the result. paintFloorPdf sets up the writer, binds and executes
 * the query, then hands each record to a FloorPainter: bind once, row for each record, finish
 * last. The painter keeps no rows. Its state is a vertical position, a page number, the open group
 * and two sets of running sums. Whatever draws below the page header first asks ensureRoom for
 * space, and that may start a page and move the position.
 */
#include "PdfFloor.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetricsF>
#include <QLocale>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace bench {

namespace {

constexpr int kDotsPerInch = 300;
// About 11.811 dots to the millimetre, so the 190 mm between the margins of a portrait A4 page
// come to some 2244 dots. Everything the painter measures is in these dots.
constexpr qreal kDotsPerMm = kDotsPerInch / 25.4;
// Line height as a multiple of the font's height. It decides how many rows fit a page, so changing
// it moves the page breaks and the page count.
constexpr qreal kLineSpacing = 1.25;

// The style hint only matters where DejaVu Sans is not installed. A substitute font has other
// metrics, and the line heights and page breaks follow them.
QFont floorFont(qreal pointSize, bool bold)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

// Left leaves the switch for the last return, which also serves a value outside the enumeration.
Qt::Alignment alignmentOf(qr::ColumnAlignment alignment)
{
    switch (alignment) {
    case qr::ColumnAlignment::Center:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case qr::ColumnAlignment::Right:
        return Qt::AlignRight | Qt::AlignVCenter;
    case qr::ColumnAlignment::Left:
        break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

bool isMoney(qr::FieldFormat format)
{
    return format == qr::FieldFormat::Money;
}

// The report painted page by page as its rows come.
class FloorPainter {
public:
    // The metrics are taken against the writer, so text is measured at its resolution and not the
    // screen's. Input and writer are held by reference and must outlive the painter.
    FloorPainter(const FloorReport& input, QPdfWriter& writer)
        : input_(input), writer_(writer), painter_(&writer), title_(floorFont(12.0, true)),
          body_(floorFont(8.0, false)), bold_(floorFont(8.0, true)), bodyMetrics_(body_, &writer),
          boldMetrics_(bold_, &writer), locale_(QLocale::Portuguese, QLocale::Brazil)
    {
        const bool landscape = input.report.orientation == qr::PageOrientation::Landscape;
        // A4 less the 10 mm margin on each side, 20 mm per dimension. These figures must agree
        // with the page layout paintFloorPdf sets, or text would run past the printable area or
        // break too early.
        width_ = ((landscape ? 297.0 : 210.0) - 20.0) * kDotsPerMm;
        height_ = ((landscape ? 210.0 : 297.0) - 20.0) * kDotsPerMm;
        titleLine_ = QFontMetricsF(title_, &writer).height() * kLineSpacing;
        line_ = bodyMetrics_.height() * kLineSpacing;
        qreal left = 0.0;
        for (const qr::ReportColumn& column : input.report.columns) {
            // Each column starts where the one before ends: widths of 30 and 50 mm give lefts of 0
            // and about 354 dots.
            lefts_ << left;
            widths_ << column.widthMm * kDotsPerMm;
            left += widths_.constLast();
        }
        sums_.fill(0, input.report.columns.size());
        totals_.fill(0, input.report.columns.size());
        rulePen_ = QPen(Qt::black, 0.2 * kDotsPerMm);
    }

    // The columns' places in the query's record, and the group's.
    void bind(const QSqlRecord& record)
    {
        // Appends in the order of the report's columns, which row relies on to pair a field with
        // its definition; a second call would append them again.
        for (const qr::ReportColumn& column : input_.report.columns)
            fields_ << record.indexOf(column.field);
        if (!input_.report.groups.isEmpty()) {
            const qr::ReportGroup& group = input_.report.groups.constFirst();
            groupField_ = record.indexOf(group.field);
            groupKey_ = record.indexOf(group.key.isEmpty() ? group.field : group.key);
        }
    }

    // A group ends when the key differs from the previous row's, so the query has to deliver each
    // group's rows together; a key that came back later would open a second group. The old group
    // is closed before its key and text are overwritten, because the subtotal still prints them.
    void row(const QSqlQuery& query)
    {
        if (groupKey_ >= 0) {
            const QString key = query.value(groupKey_).toString();
            if (!grouped_ || key != groupKeyValue_) {
                if (grouped_)
                    groupEnded();
                // The new group is not open yet while its header looks for room.
                grouped_ = false;
                groupKeyValue_ = key;
                groupShown_ = query.value(groupField_).toString();
                groupStarted();
                grouped_ = true;
            }
        }
        // Before the font is set, since a new page's header leaves the bold font in the painter.
        ensureRoom(line_);
        painter_.setFont(body_);
        for (qsizetype column = 0; column < fields_.size(); ++column) {
            const qr::ReportColumn& definition = input_.report.columns[column];
            const QVariant value = query.value(fields_[column]);
            const QString text = shown(value, definition.format, column);
            if (!text.isEmpty())
                painter_.drawText(cell(column), alignmentOf(definition.alignment), text);
        }
        y_ += line_;
    }

    // The last group has no following row to close it, so its subtotal is drawn here, before the
    // grand total. Ending the painter completes the PDF while the writer and its file still exist.
    void finish()
    {
        if (grouped_)
            groupEnded();
        if (!input_.report.totals.isEmpty())
            drawSums(QStringLiteral("Total geral"), input_.report.totals, totals_);
        painter_.end();
    }

    int pages() const { return page_; }

private:
    // Besides making the text, this adds money to the group's and the report's sums, so it must
    // run exactly once for each cell. A null gives an empty text and adds nothing.
    QString shown(const QVariant& value, qr::FieldFormat format, qsizetype column)
    {
        if (value.isNull())
            return {};
        switch (format) {
        case qr::FieldFormat::Money: {
            const double number = value.toDouble();
            // Each value is rounded to cents before it is added, so a total equals the sum of the
            // printed amounts and gathers no floating-point drift: 12.34 becomes 1234 and prints
            // as 12,34.
            const qint64 cents = qRound64(number * 100.0);
            sums_[column] += cents;
            totals_[column] += cents;
            return money(cents);
        }
        case qr::FieldFormat::Date:
            // The first ten characters drop any time of day: 2024-03-05T00:00:00.000 becomes
            // 05/03/2024. Text that does not start with an ISO date gives an empty string, and
            // nothing is drawn.
            return QDate::fromString(value.toString().left(10), Qt::ISODate)
                .toString(QStringLiteral("dd/MM/yyyy"));
        default:
            return value.toString();
        }
    }

    QString money(qint64 cents) const { return locale_.toString(cents / 100.0, 'f', 2); }

    // The box at the current line, 1 mm in from each side of the column. Labels, values and sums
    // all use it, which keeps them aligned.
    QRectF cell(qsizetype column) const
    {
        const qreal padding = kDotsPerMm;
        return {lefts_[column] + padding, y_, widths_[column] - 2 * padding, line_};
    }

    // Page 0 means none has begun, so the first thing drawn starts the first page. Call it before
    // reading the vertical position, which a new page resets.
    void ensureRoom(qreal height)
    {
        if (page_ == 0 || y_ + height > height_)
            startPage();
    }

    void startPage()
    {
        // The writer already has its first page when painting begins; only later ones are asked
        // for.
        if (page_ > 0)
            writer_.newPage();
        ++page_;
        y_ = 0.0;
        const QString page = QStringLiteral("Página %1 de %2").arg(page_).arg(input_.pageTotal);
        painter_.setFont(body_);
        painter_.drawText(QRectF(0.0, y_, width_, titleLine_), Qt::AlignRight | Qt::AlignVCenter,
                          page);
        const qreal pageWidth = bodyMetrics_.horizontalAdvance(page);
        painter_.setFont(title_);
        // The title shares its line with the page number and stops 6 mm short of it.
        painter_.drawText(QRectF(0.0, y_, width_ - pageWidth - 6 * kDotsPerMm, titleLine_),
                          Qt::AlignLeft | Qt::AlignVCenter, input_.report.title);
        y_ += titleLine_;
        painter_.setFont(body_);
        painter_.drawText(QRectF(0.0, y_, width_, line_), Qt::AlignRight | Qt::AlignVCenter,
                          QStringLiteral("Emitido em %1").arg(input_.printedAt));
        y_ += line_;
        drawFilter();
        y_ += kDotsPerMm;
        drawRule();
        painter_.setFont(bold_);
        for (qsizetype column = 0; column < input_.report.columns.size(); ++column) {
            const qr::ReportColumn& definition = input_.report.columns[column];
            painter_.drawText(cell(column), alignmentOf(definition.alignment), definition.label);
        }
        y_ += line_;
        drawRule();
        // A page that breaks inside an open group repeats the group's header, marked as continued.
        if (grouped_)
            drawGroupHeader(groupShown_ + QStringLiteral(" (continuação)"));
    }

    // Entries flow from left to right and wrap. With 2244 dots of width and a gap of about 71,
    // entries of 1000 and 900 dots share a line, and one of 500 would start at 2042, so it moves
    // to the next. The caller must have set the body font, which the widths are measured in.
    void drawFilter()
    {
        if (input_.filterEntries.isEmpty())
            return;
        const qreal gap = 6 * kDotsPerMm;
        qreal x = 0.0;
        for (const QString& entry : input_.filterEntries) {
            const qreal width = std::min(bodyMetrics_.horizontalAdvance(entry), width_);
            // The first entry of a line never wraps, which would only leave an empty line above
            // it.
            if (x > 0.0 && x + width > width_) {
                y_ += line_;
                x = 0.0;
            }
            painter_.drawText(QRectF(x, y_, width, line_), Qt::AlignLeft | Qt::AlignVCenter, entry);
            x += width + gap;
        }
        y_ += line_;
    }

    void drawRule()
    {
        painter_.setPen(rulePen_);
        painter_.drawLine(QPointF(0.0, y_), QPointF(width_, y_));
        y_ += kDotsPerMm;
    }

    void drawGroupHeader(const QString& shown)
    {
        painter_.setFont(bold_);
        painter_.drawText(QRectF(0.0, y_, width_, line_), Qt::AlignLeft | Qt::AlignVCenter,
                          input_.report.groups.constFirst().label + QStringLiteral(": ") + shown);
        y_ += line_;
    }

    void groupStarted()
    {
        // Room for the header and one row, so a header is not left alone at the foot of a page.
        ensureRoom(2 * line_);
        drawGroupHeader(groupShown_);
    }

    // The group still counts as open here, so a page started for the subtotal carries its
    // continued header. The sums go back to zero for the next group; the report's totals run on.
    void groupEnded()
    {
        const qr::ReportGroup& group = input_.report.groups.constFirst();
        drawSums(QStringLiteral("Subtotal %1: %2").arg(group.label, groupShown_), group.subtotals,
                 sums_);
        sums_.fill(0);
    }

    void drawSums(const QString& label, const QStringList& fields, const QList<qint64>& sums)
    {
        QList<qsizetype> columns;
        for (const QString& field : fields)
            columns << input_.report.columnIndex(field);
        const qsizetype first = *std::min_element(columns.begin(), columns.end());
        const qreal labelRoom = lefts_[first];
        // The label normally sits left of the first summed column. One of 500 dots before a column
        // starting at 400 gets a full line of its own, with the sums below.
        const bool ownLine = boldMetrics_.horizontalAdvance(label) > labelRoom;
        // Both lines are reserved at once, so a page break cannot part the label from its sums.
        ensureRoom((ownLine ? 2 : 1) * line_);
        painter_.setFont(bold_);
        painter_.drawText(QRectF(0.0, y_, ownLine ? width_ : labelRoom, line_),
                          Qt::AlignLeft | Qt::AlignVCenter, label);
        if (ownLine)
            y_ += line_;
        painter_.setPen(rulePen_);
        for (const qsizetype column : columns) {
            painter_.drawLine(QPointF(lefts_[column] + kDotsPerMm, y_),
                              QPointF(lefts_[column] + widths_[column] - kDotsPerMm, y_));
            painter_.drawText(cell(column), alignmentOf(input_.report.columns[column].alignment),
                              isMoney(input_.report.columns[column].format)
                                  ? money(sums[column])
                                  : QString::number(sums[column]));
        }
        y_ += line_;
    }

    const FloorReport& input_;
    QPdfWriter& writer_;
    QPainter painter_;
    const QFont title_;
    const QFont body_;
    const QFont bold_;
    // Built from the fonts above, so these must stay declared after them: members are initialised
    // in declaration order.
    const QFontMetricsF bodyMetrics_;
    const QFontMetricsF boldMetrics_;
    const QLocale locale_;
    QPen rulePen_;
    qreal width_ = 0.0;
    qreal height_ = 0.0;
    qreal titleLine_ = 0.0;
    qreal line_ = 0.0;
    QList<qreal> lefts_;
    QList<qreal> widths_;
    QList<int> fields_;
    int groupField_ = -1;
    int groupKey_ = -1;
    bool grouped_ = false;
    QString groupKeyValue_;
    QString groupShown_;
    // In cents, one entry per report column; only money columns are added to.
    QList<qint64> sums_;
    QList<qint64> totals_;
    // Top of the next line to draw, in dots below the top margin.
    qreal y_ = 0.0;
    int page_ = 0;
};

} // namespace

FloorResult paintFloorPdf(const FloorReport& input, QSqlDatabase& database, const QString& path)
{
    FloorResult result;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        result.error = file.errorString();
        return result;
    }
    QElapsedTimer clock;
    clock.start();
    {
        QPdfWriter writer(&file);
        // Resolution and layout come before the FloorPainter, which measures its fonts and opens
        // its QPainter on the writer as soon as it is constructed.
        writer.setResolution(kDotsPerInch);
        writer.setTitle(input.report.title);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                         input.report.orientation == qr::PageOrientation::Landscape
                                             ? QPageLayout::Landscape
                                             : QPageLayout::Portrait,
                                         QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
        QSqlQuery query(database);
        // Set before the query runs, so the driver need not keep rows already read; the painter
        // only looks at the current one.
        query.setForwardOnly(true);
        if (!query.prepare(input.sql)) {
            result.error = query.lastError().text();
            return result;
        }
        for (auto value = input.values.cbegin(); value != input.values.cend(); ++value)
            query.bindValue(u':' + value.key(), value.value());
        if (!query.exec()) {
            result.error = query.lastError().text();
            return result;
        }
        FloorPainter painter(input, writer);
        painter.bind(query.record());
        while (query.next()) {
            painter.row(query);
            ++result.rows;
        }
        painter.finish();
        result.pages = painter.pages();
    }
    // Painter and writer are gone by now, so the PDF's closing part has been written to the file
    // too. Drawing calls report no write failure, so the file is asked.
    if (file.error() != QFileDevice::NoError) {
        result.error = file.errorString();
        return result;
    }
    file.close();
    // Read after the close, so the time includes flushing the file as well as the query and the
    // painting.
    result.ms = clock.elapsed();
    return result;
}

} // namespace bench
