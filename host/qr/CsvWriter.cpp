#include "qr/CsvWriter.h"

#include "qr/ReportError.h"

#include <QDir>

#include <algorithm>

namespace qr {

namespace {

constexpr char kUtf8ByteOrderMark[] = "\xEF\xBB\xBF";

} // namespace

CsvWriter::CsvWriter(ReportDefinition report, QString targetPath)
    : report_(std::move(report)), file_(std::move(targetPath))
{
}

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
    QStringList labels;
    for (const ReportColumn& column : report_.columns) {
        const auto found = std::find_if(fields.begin(), fields.end(), [&](const QString& field) {
            return field.compare(column.field, Qt::CaseInsensitive) == 0;
        });
        if (found == fields.end())
            throw ReportError(QStringLiteral("O campo \"%1\" do relatório \"%2\" não está no "
                                             "resultado da consulta.")
                                  .arg(column.field, report_.title));
        columnFields_ << (found - fields.begin());
        labels << column.label;
    }
    if (!file_.open(QIODevice::WriteOnly))
        fail();
    if (file_.write(kUtf8ByteOrderMark, sizeof kUtf8ByteOrderMark - 1) < 0)
        fail();
    writeLine(labels);
}

void CsvWriter::row(const QVariantList& values)
{
    QStringList fields;
    fields.reserve(columnFields_.size());
    for (qsizetype column = 0; column < columnFields_.size(); ++column) {
        const qsizetype index = columnFields_[column];
        const QVariant value = index < values.size() ? values[index] : QVariant();
        fields << formatter_.csv(value, report_.columns[column].format);
    }
    writeLine(fields);
}

void CsvWriter::end()
{
    if (!file_.commit())
        fail();
}

void CsvWriter::writeLine(const QStringList& fields)
{
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += QLatin1Char(';');
        line += quoted(fields[i]);
    }
    line += QStringLiteral("\r\n");
    if (file_.write(line.toUtf8()) < 0)
        fail();
}

void CsvWriter::fail() const
{
    throw ReportError(QStringLiteral("Não foi possível gravar o arquivo %1 (%2).")
                          .arg(QDir::toNativeSeparators(file_.fileName()), file_.errorString()));
}

} // namespace qr
