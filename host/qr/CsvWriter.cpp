/*
 * Turns report rows into delimited text, one line a detail row with the texts of its open groups
 * in front, for a file or for a byte array. Rows enter through row(), go through the group engine
 * and reach detail(), which fills a buffer that flush() empties into the target. begin() must come
 * first, since it makes the engine, and end() last, since it writes what is left and commits the
 * file.
 */
#include "qr/CsvWriter.h"

#include "qr/FileWriteError.h"
#include "qr/ReportError.h"

#include <QDir>

#include <cerrno>

namespace qr {

namespace {

constexpr char kUtf8ByteOrderMark[] = "\xEF\xBB\xBF";

// The value of a variant known to hold a T, without a copy.
template <typename T> const T& held(const QVariant& value)
{
    // The cast is unchecked, so the caller must have compared typeId() with T first. The reference
    // lives no longer than the variant.
    return *static_cast<const T*>(value.constData());
}

bool isFormatOfText(FieldFormat format)
{
    return format == FieldFormat::Text || format == FieldFormat::Codes;
}

} // namespace

CsvWriter::CsvWriter(ReportDefinition report, QString targetPath)
    : report_(std::move(report)), file_(std::move(targetPath)), groupColumns_(report_)
{
}

// A set text_ is what makes begin() leave out the byte order mark and the heading line, and end()
// the commit. The array stays the caller's and must outlive the writer.
CsvWriter::CsvWriter(ReportDefinition report, QByteArray& text)
    : report_(std::move(report)), text_(&text), groupColumns_(report_), buffer_(u'\t')
{
}

CsvWriter::~CsvWriter() = default;

QString CsvWriter::rowsAsText(const ReportDefinition& report, const QStringList& fields,
                              const std::vector<QVariantList>& rows)
{
    QByteArray text;
    CsvWriter writer(report, text);
    writer.begin(fields);
    for (const QVariantList& values : rows)
        writer.row(values);
    writer.end();
    return QString::fromUtf8(text);
}

void CsvWriter::begin(const QStringList& fields)
{
    engine_ = std::make_unique<GroupEngine>(report_, fields, static_cast<GroupEvents&>(*this));
    if (!text_) {
        // Unbuffered, as buffer_ already gathers the output into large pieces.
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            fail();
        buffer_.appendBytes(QByteArray(kUtf8ByteOrderMark, sizeof kUtf8ByteOrderMark - 1));
        QStringList labels = groupColumns_.labels();
        for (const ReportColumn& column : report_.columns)
            labels << column.label;
        writeLine(labels);
    }
    columnFields_.clear();
    columnFormats_.clear();
    // Each column's place in the row and its format are looked up once here, so detail() only
    // indexes two parallel lists.
    for (qsizetype column = 0; column < report_.columns.size(); ++column) {
        columnFields_ << engine_->columnField(column);
        columnFormats_ << report_.columns[column].format;
    }
    groupsChanged_ = true;
}

void CsvWriter::row(const QVariantList& values)
{
    engine_->row(values);
}

void CsvWriter::end()
{
    engine_->finish();
    // Takes everything still in the buffer, however little, and must come before the commit.
    flush(true);
    if (!text_ && !file_.commit())
        fail();
}

QByteArray CsvWriter::groupCells() const
{
    CsvBuffer cells;
    for (const QString& text : groupColumns_.texts(engine_->state().open, formatter_)) {
        cells.nextField();
        cells.appendText(text);
    }
    return cells.bytes();
}

void CsvWriter::detail(const QVariantList& values)
{
    // The group texts are built only when marked as changed; the rows that follow reuse the same
    // bytes.
    if (groupsChanged_) {
        groupBytes_ = groupCells();
        groupsChanged_ = false;
    }
    if (groupColumns_.size() > 0) {
        buffer_.nextField();
        buffer_.appendBytes(groupBytes_);
    }
    for (qsizetype column = 0; column < columnFields_.size(); ++column) {
        const qsizetype index = columnFields_[column];
        buffer_.nextField();
        // A row too short for the column leaves its cell empty, but the separator is already
        // written, so later columns keep their place.
        if (index < values.size())
            cell(values[index], columnFormats_[column]);
    }
    buffer_.endLine();
    flush(false);
}

// Writes the usual types straight into the buffer and leaves the rest to formattedCell. As Money,
// a double 1234.5 becomes "1234,50" and a whole 7 becomes "7,00". An append that returns false has
// written nothing, so the fallback still starts on an empty cell. A null value is an empty cell.
void CsvWriter::cell(const QVariant& value, FieldFormat format)
{
    if (value.isNull())
        return;
    const int type = value.typeId();
    switch (format) {
    case FieldFormat::Text:
        if (type == QMetaType::QString)
            return buffer_.appendText(held<QString>(value));
        break;
    case FieldFormat::Codes:
        // A list of codes is shown apart ("_01__02_" as "01, 02"); a single code as it is.
        if (type == QMetaType::QString && !held<QString>(value).contains(QLatin1Char('_')))
            return buffer_.appendText(held<QString>(value));
        break;
    case FieldFormat::Money:
    case FieldFormat::Integer: {
        const int places = format == FieldFormat::Money ? 2 : 0;
        if (type == QMetaType::Double && buffer_.appendDecimal(held<double>(value), places))
            return;
        if (type == QMetaType::LongLong)
            return buffer_.appendWhole(held<qlonglong>(value), places);
        if (type == QMetaType::Int)
            return buffer_.appendWhole(held<int>(value), places);
        break;
    }
    case FieldFormat::Date:
        if (type == QMetaType::QString && buffer_.appendIsoDate(held<QString>(value)))
            return;
        if (type == QMetaType::QDate && buffer_.appendDate(held<QDate>(value)))
            return;
        break;
    }
    formattedCell(value, format);
}

void CsvWriter::formattedCell(const QVariant& value, FieldFormat format)
{
    const QString written = formatter_.csv(value, format);
    // An amount or a date is the formatter's own text (a negative amount stays a number).
    if (isFormatOfText(format))
        buffer_.appendText(written);
    else
        buffer_.appendVerbatim(written);
}

void CsvWriter::writeLine(const QStringList& texts)
{
    for (const QString& text : texts) {
        buffer_.nextField();
        buffer_.appendText(text);
    }
    buffer_.endLine();
}

void CsvWriter::flush(bool all)
{
    // Half the buffer's room: the file is written in pieces of about 512 KiB.
    constexpr qsizetype kPiece = 512 * 1024;
    // Unless all is asked for, lines gather until a full piece is there; an empty buffer never
    // touches the target.
    if (buffer_.size() == 0 || (!all && buffer_.size() < kPiece))
        return;
    if (text_) {
        text_->append(buffer_.bytes());
        buffer_.clear();
        return;
    }
    // A partial write counts as a failure too; the buffer is cleared only once the whole piece was
    // taken.
    if (file_.write(buffer_.bytes()) != buffer_.size())
        fail();
    buffer_.clear();
}

void CsvWriter::fail() const
{
    // Read first, because the calls that build the message may overwrite errno.
    const int systemError = errno;
    throw ReportError(
        QStringLiteral("Não foi possível gravar o arquivo %1 (%2).")
            .arg(QDir::toNativeSeparators(file_.fileName()), FileWriteReason(file_, systemError)));
}

} // namespace qr
