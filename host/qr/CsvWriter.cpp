#include "qr/CsvWriter.h"

#include "qr/FileWriteError.h"
#include "qr/ReportError.h"

#include <QDir>

#include <cerrno>

namespace qr {

namespace {

constexpr char kUtf8ByteOrderMark[] = "\xEF\xBB\xBF";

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

void CsvWriter::begin(const QStringList& fields)
{
    engine_ = std::make_unique<GroupEngine>(report_, fields, static_cast<GroupEvents&>(*this));
    if (!file_.open(QIODevice::WriteOnly))
        fail();
    if (file_.write(kUtf8ByteOrderMark, sizeof kUtf8ByteOrderMark - 1) < 0)
        fail();
    QStringList labels;
    for (const ReportColumn& column : report_.columns)
        labels << quoted(column.label);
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

void CsvWriter::detail(const QVariantList& values)
{
    QStringList cells;
    cells.reserve(report_.columns.size());
    for (qsizetype column = 0; column < report_.columns.size(); ++column) {
        const qsizetype index = engine_->columnField(column);
        cells << cell(index < values.size() ? values[index] : QVariant(),
                      report_.columns[column].format);
    }
    writeLine(cells);
}

QString CsvWriter::cell(const QVariant& value, FieldFormat format) const
{
    return quoted(formatter_.csv(value, format));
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
