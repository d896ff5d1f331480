/*
 * Streams a report into a workbook, with `GroupEngine` between the incoming rows and the sheet.
 * `begin` creates both and must come before `row` and `end`; each row goes to the engine, which
 * answers through the private `GroupEvents` methods, and these write the sheet's rows. The columns
 * of the report fix the cell positions in detail and total rows alike.
 */
#include "qr/XlsxExport.h"

namespace qr {

namespace {

// An amount counts units of its last decimal place: cents for money.
double numberOf(const Amount& amount, FieldFormat format)
{
    // For money, a count of 123456 becomes 1234.56; an integer's count is already its value.
    const double count = static_cast<double>(amount.count());
    return format == FieldFormat::Money ? count / 100.0 : count;
}

} // namespace

XlsxExport::XlsxExport(ReportDefinition report, QStringList filterEntries, QString targetPath,
                       qint64 rowsPerSheet)
    : report_(std::move(report)), filterEntries_(std::move(filterEntries)),
      targetPath_(std::move(targetPath)), rowsPerSheet_(rowsPerSheet)
{
}

XlsxExport::~XlsxExport() = default;

void XlsxExport::begin(const QStringList& fields)
{
    GroupEvents& events = *this; // a private base, seen from here only
    engine_ = std::make_unique<GroupEngine>(report_, fields, events);
    workbook_ = std::make_unique<XlsxWorkbook>(targetPath_, report_.title, filterEntries_,
                                               report_.columns, rowsPerSheet_);
}

void XlsxExport::row(const QVariantList& values)
{
    engine_->row(values);
}

void XlsxExport::end()
{
    // The engine goes first: a row it still raises while finishing has to reach the workbook
    // before the commit.
    engine_->finish();
    workbook_->commit();
}

void XlsxExport::groupStarted(qsizetype, const QString&)
{
    // The group shows in its subtotal row; a heading row would break the sheet's filter.
}

void XlsxExport::detail(const QVariantList& values)
{
    workbook_->startRow(XlsxWorkbook::RowKind::Detail);
    for (qsizetype column = 0; column < report_.columns.size(); ++column) {
        const qsizetype field = engine_->columnField(column);
        // A row shorter than the field's index gives a null value, which leaves the cell
        // unwritten.
        writeValue(column, field < values.size() ? values[field] : QVariant());
    }
}

void XlsxExport::writeValue(qsizetype column, const QVariant& value)
{
    if (value.isNull())
        return;
    const FieldFormat format = report_.columns[column].format;
    switch (format) {
    case FieldFormat::Money:
    case FieldFormat::Integer:
        // A value that is not a number goes on to the text below, but one too large raises
        // `ReportError` from here and stops the export.
        if (const std::optional<Amount> amount = formatter_.amount(value, format)) {
            workbook_->writeNumber(column, numberOf(*amount, format));
            return;
        }
        break;
    case FieldFormat::Date:
        if (const QDate date = ValueFormatter::toDate(value); date.isValid()) {
            workbook_->writeDate(column, date);
            return;
        }
        break;
    case FieldFormat::Text:
    case FieldFormat::Codes:
        break;
    }
    const QString shown = formatter_.display(value, format);
    if (!shown.isEmpty())
        workbook_->writeText(column, shown);
}

void XlsxExport::groupEnded(qsizetype level, const QString& shown, const QList<Amount>& sums)
{
    const ReportGroup& group = report_.groups[level];
    writeSums(QStringLiteral("Subtotal %1: %2").arg(group.label, shown), group.subtotals, sums);
}

void XlsxExport::noRows()
{
    workbook_->startRow(XlsxWorkbook::RowKind::Detail);
    workbook_->writeText(0, QStringLiteral("Nenhum registro encontrado."));
}

void XlsxExport::grandTotal(const QList<Amount>& sums)
{
    if (!report_.totals.isEmpty())
        writeSums(QStringLiteral("Total geral"), report_.totals, sums);
}

// The label goes in the first column that holds no sum of the row.
void XlsxExport::writeSums(const QString& label, const QStringList& summed,
                           const QList<Amount>& sums)
{
    workbook_->startRow(XlsxWorkbook::RowKind::Total);
    bool labelled = false;
    for (qsizetype column = 0; column < report_.columns.size(); ++column) {
        const ReportColumn& shown = report_.columns[column];
        // With columns Empresa, Nome and Valor, and "valor" summed, the label goes under Empresa,
        // Nome stays blank and Valor gets the number. If every column is summed, the row has no
        // label.
        if (summed.contains(shown.field, Qt::CaseInsensitive)) {
            // `sums` is indexed by report column, not by position in `summed`; a missing entry
            // counts as a default `Amount`.
            workbook_->writeNumber(column, numberOf(sums.value(column), shown.format));
        } else if (!labelled) {
            workbook_->writeText(column, label);
            labelled = true;
        }
    }
}

} // namespace qr
