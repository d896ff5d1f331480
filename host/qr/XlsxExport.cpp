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
      targetPath_(std::move(targetPath)), rowsPerSheet_(rowsPerSheet), groupColumns_(report_)
{
}

XlsxExport::~XlsxExport() = default;

QList<ReportColumn> XlsxExport::sheetColumns() const
{
    QList<ReportColumn> columns;
    for (const QString& label : groupColumns_.labels())
        columns.append({QString(), label, 0.0, ColumnAlignment::Left, FieldFormat::Text});
    columns << report_.columns;
    return columns;
}

void XlsxExport::begin(const QStringList& fields)
{
    GroupEvents& events = *this; // a private base, seen from here only
    engine_ = std::make_unique<GroupEngine>(report_, fields, events);
    if (!report_.groups.isEmpty())
        subtotals_ = std::make_unique<SubtotalSpool>(targetPath_);
    workbook_ = std::make_unique<XlsxWorkbook>(targetPath_, report_.title, filterEntries_,
                                               sheetColumns(), rowsPerSheet_);
    groupsChanged_ = true;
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
    // A heading row would break the sheet's filter: each row names its groups instead.
    groupsChanged_ = true;
}

void XlsxExport::detail(const QVariantList& values)
{
    if (groupsChanged_) {
        groupTexts_ = groupColumns_.texts(engine_->state().open, formatter_);
        groupsChanged_ = false;
    }
    workbook_->startRow(XlsxWorkbook::RowKind::Detail);
    for (qsizetype cell = 0; cell < groupTexts_.size(); ++cell) {
        if (!groupTexts_[cell].isEmpty())
            workbook_->writeText(cell, groupTexts_[cell]);
    }
    for (qsizetype column = 0; column < report_.columns.size(); ++column) {
        const qsizetype field = engine_->columnField(column);
        writeValue(column, field < values.size() ? values[field] : QVariant());
    }
}

void XlsxExport::writeValue(qsizetype column, const QVariant& value)
{
    if (value.isNull())
        return;
    const qsizetype cell = groupColumns_.size() + column;
    const FieldFormat format = report_.columns[column].format;
    switch (format) {
    case FieldFormat::Money:
    case FieldFormat::Integer:
        if (const std::optional<Amount> amount = formatter_.amount(value, format)) {
            workbook_->writeNumber(cell, numberOf(*amount, format));
            return;
        }
        break;
    case FieldFormat::Date:
        if (const QDate date = ValueFormatter::toDate(value); date.isValid()) {
            workbook_->writeDate(cell, date);
            return;
        }
        break;
    case FieldFormat::Text:
    case FieldFormat::Codes:
        break;
    }
    const QString shown = formatter_.display(value, format);
    if (!shown.isEmpty())
        workbook_->writeText(cell, shown);
}

QList<double> XlsxExport::numbersOf(const QList<Amount>& sums) const
{
    QList<double> numbers;
    for (qsizetype column = 0; column < report_.columns.size(); ++column)
        numbers << numberOf(sums.value(column), report_.columns[column].format);
    return numbers;
}

// The subtotal row carries the cells of its group and of the groups around it, as a row of
// data does, and is labelled "Subtotal Centro de Custo"; a group with no cell of its own (its
// field is a column) names itself in the label: "Subtotal Empresa: 01".
void XlsxExport::groupEnded(qsizetype level, const QString& shown, const QList<Amount>& sums)
{
    const ReportGroup& group = report_.groups[level];
    QStringList cells = groupColumns_.texts(engine_->state().open, formatter_);
    bool named = false;
    for (qsizetype cell = 0; cell < cells.size(); ++cell) {
        const qsizetype cellLevel = groupColumns_.cells()[cell].level;
        if (cellLevel > level)
            cells[cell].clear();
        named = named || cellLevel == level;
    }
    const QString label = named ? QStringLiteral("Subtotal %1").arg(group.label)
                                : QStringLiteral("Subtotal %1: %2").arg(group.label, shown);
    subtotals_->append({static_cast<qint32>(level), label, cells, numbersOf(sums), named});
}

void XlsxExport::noRows()
{
    workbook_->startRow(XlsxWorkbook::RowKind::Detail);
    workbook_->writeText(0, QStringLiteral("Nenhum registro encontrado."),
                         XlsxWorkbook::Width::RunsOn);
}

// Told last: the rows of data are all written, the subtotals wait in their spool.
void XlsxExport::grandTotal(const QList<Amount>& sums)
{
    workbook_->endData();
    writeSubtotals();
    if (!report_.totals.isEmpty())
        writeSums({0, QStringLiteral("Total geral"), {}, numbersOf(sums), true}, report_.totals,
                  true);
}

void XlsxExport::writeSubtotals()
{
    if (!subtotals_)
        return;
    subtotals_->rewind();
    SubtotalSpool::Row row;
    while (subtotals_->next(row)) {
        if (row.level >= 0 && row.level < report_.groups.size())
            writeSums(row, report_.groups[row.level].subtotals, false);
    }
}

void XlsxExport::writeSums(const SubtotalSpool::Row& row, const QStringList& summed, bool ofData)
{
    workbook_->startRow(XlsxWorkbook::RowKind::Total);
    for (qsizetype cell = 0; cell < row.cells.size(); ++cell) {
        if (!row.cells[cell].isEmpty())
            workbook_->writeText(cell, row.cells[cell]);
    }
    // The label goes in the first column of the report that holds no sum of the row; a long
    // one runs on over the empty cells beside it and widens no column.
    const auto widening = row.shortLabel ? XlsxWorkbook::Width::Fits : XlsxWorkbook::Width::RunsOn;
    bool labelled = false;
    for (qsizetype column = 0; column < report_.columns.size(); ++column) {
        const qsizetype cell = groupColumns_.size() + column;
        if (!summed.contains(report_.columns[column].field, Qt::CaseInsensitive)) {
            if (!labelled)
                workbook_->writeText(cell, row.label, widening);
            labelled = true;
            continue;
        }
        const double sum = row.sums.value(column);
        if (ofData)
            workbook_->writeTotalOfData(cell, sum);
        else
            workbook_->writeNumber(cell, sum);
    }
}

} // namespace qr
