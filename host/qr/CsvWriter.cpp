#include "qr/CsvWriter.h"

#include "qr/FileWriteError.h"
#include "qr/ReportError.h"

#include <QDir>

#include <algorithm>
#include <cerrno>

namespace qr {

namespace {

constexpr char kUtf8ByteOrderMark[] = "\xEF\xBB\xBF";

// What a spreadsheet takes for the start of a formula (or, for a tab or carriage return, lets one
// through after the cell's start).
bool startsAFormula(const QString& text)
{
    static const QString kFormulaStarts = QStringLiteral("=+-@\t\r");
    return !text.isEmpty() && kFormulaStarts.contains(text.front());
}

bool isFormatOfText(FieldFormat format)
{
    return format == FieldFormat::Text || format == FieldFormat::Codes;
}

// The group's shown text without the code before it ("0200 - Administrativo" is the centre
// 0200's): the name alone, or the whole text where it does not start with the code.
QString nameOf(const QString& shown, const QString& code)
{
    const QString prefix = code + QStringLiteral(" - ");
    if (!code.isEmpty() && shown.startsWith(prefix))
        return shown.mid(prefix.size());
    return shown;
}

} // namespace

CsvWriter::CsvWriter(ReportDefinition report, QString targetPath)
    : report_(std::move(report)), file_(std::move(targetPath))
{
}

CsvWriter::~CsvWriter() = default;

QString CsvWriter::quoted(const QString& field)
{
    const bool needsQuotes = field.contains(QLatin1Char(';')) || field.contains(QLatin1Char('"')) ||
                             field.contains(QLatin1Char('\n')) || field.contains(QLatin1Char('\r'));
    if (!needsQuotes)
        return field;
    QString doubled = field;
    doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

QString CsvWriter::inertText(const QString& text)
{
    QString kept;
    kept.reserve(text.size() + 1);
    if (startsAFormula(text))
        kept += QLatin1Char('\'');
    for (const QChar c : text) {
        if (c == u'\t')
            kept += QLatin1Char(' ');
        else if (c == u'\n' || c.category() != QChar::Other_Control)
            kept += c;
    }
    return kept;
}

bool CsvWriter::isColumn(const QString& field) const
{
    return std::any_of(report_.columns.begin(), report_.columns.end(),
                       [&](const ReportColumn& column) {
                           return column.field.compare(field, Qt::CaseInsensitive) == 0;
                       });
}

void CsvWriter::planGroupCells()
{
    groupCells_.clear();
    for (qsizetype level = 0; level < report_.groups.size(); ++level) {
        const ReportGroup& group = report_.groups[level];
        if (!group.key.isEmpty() && !isColumn(group.key))
            groupCells_.append({level, true});
        if (!isColumn(group.field))
            groupCells_.append({level, false});
    }
}

void CsvWriter::begin(const QStringList& fields)
{
    engine_ = std::make_unique<GroupEngine>(report_, fields, static_cast<GroupEvents&>(*this));
    if (!file_.open(QIODevice::WriteOnly))
        fail();
    if (file_.write(kUtf8ByteOrderMark, sizeof kUtf8ByteOrderMark - 1) < 0)
        fail();
    planGroupCells();
    QStringList labels;
    for (const GroupCell& cell : std::as_const(groupCells_)) {
        const QString& label = report_.groups[cell.level].label;
        labels << quoted(inertText(cell.code ? label + QStringLiteral(" (código)") : label));
    }
    for (const ReportColumn& column : report_.columns)
        labels << quoted(inertText(column.label));
    writeLine(labels);
}

void CsvWriter::row(const QVariantList& values)
{
    engine_->row(values);
}

void CsvWriter::end()
{
    engine_->finish();
    if (!file_.commit())
        fail();
}

QStringList CsvWriter::groupCells() const
{
    QStringList cells;
    const QList<GroupEngine::OpenGroup>& open = engine_->state().open;
    for (const GroupCell& cell : groupCells_) {
        if (cell.level >= open.size()) {
            cells << QString();
            continue;
        }
        const GroupEngine::OpenGroup& group = open[cell.level];
        const QString code = report_.groups[cell.level].key.isEmpty()
                                 ? QString()
                                 : formatter_.csv(group.key, FieldFormat::Text);
        cells << quoted(inertText(cell.code ? code : nameOf(group.shown, code)));
    }
    return cells;
}

void CsvWriter::detail(const QVariantList& values)
{
    QStringList cells = groupCells();
    for (qsizetype column = 0; column < report_.columns.size(); ++column) {
        const qsizetype index = engine_->columnField(column);
        cells << cell(index < values.size() ? values[index] : QVariant(),
                      report_.columns[column].format);
    }
    writeLine(cells);
}

QString CsvWriter::cell(const QVariant& value, FieldFormat format) const
{
    const QString written = formatter_.csv(value, format);
    // An amount or a date is the formatter's own text (a negative amount stays a number).
    return quoted(isFormatOfText(format) ? inertText(written) : written);
}

void CsvWriter::writeLine(const QStringList& cells)
{
    QString line = cells.join(QLatin1Char(';'));
    line += QStringLiteral("\r\n");
    if (file_.write(line.toUtf8()) < 0)
        fail();
}

void CsvWriter::fail() const
{
    const int systemError = errno;
    throw ReportError(
        QStringLiteral("Não foi possível gravar o arquivo %1 (%2).")
            .arg(QDir::toNativeSeparators(file_.fileName()), FileWriteReason(file_, systemError)));
}

} // namespace qr
