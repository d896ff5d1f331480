/*
 * Keeps chosen values of each row in a temporary file and reads them back from any row's start.
 * Rows are appended through one stream, and append returns the offset that a Reader later seeks
 * to. The file holds no row lengths or separators, so writer and reader must agree on the number
 * of values per row. Appended rows must be flushed before a Reader on its own handle can count on
 * seeing them.
 */
#include "qr/ReportSpool.h"

#include "qr/FileWriteError.h"
#include "qr/ReportError.h"

#include "rtl/AnsiString.h"
#include "rtl/TDateTime.h"

#include <QDate>
#include <QDateTime>
#include <QDir>

#include <cerrno>

namespace qr {

namespace {

// One tag byte comes before each value's payload, and Null has no payload. writeValue and
// readValue must match tag for tag, or every later value is read from the wrong place.
enum Tag : quint8 { Null, Integer, Number, Text, Date, DateTime, HostDateTime };

} // namespace

void ReportSpool::writeValue(QDataStream& out, const QVariant& value)
{
    if (value.isNull()) {
        out << quint8(Null);
        return;
    }
    // Types are widened, not kept: an Int 7 comes back as a 64-bit 7, and a Bool true as 1.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
        out << quint8(Integer) << value.toLongLong();
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        out << quint8(Number) << value.toDouble();
        return;
    case QMetaType::QDate:
        out << quint8(Date) << value.toDate();
        return;
    case QMetaType::QDateTime:
        out << quint8(DateTime) << value.toDateTime();
        return;
    default:
        break;
    }
    // These types get their ids at run time, so they cannot be case labels above.
    if (value.metaType() == QMetaType::fromType<rtl::TDateTime>()) {
        out << quint8(HostDateTime) << value.value<rtl::TDateTime>().value();
        return;
    }
    if (value.metaType() == QMetaType::fromType<rtl::AnsiString>()) {
        out << quint8(Text) << value.value<rtl::AnsiString>().toUnicode();
        return;
    }
    // An unsigned 64-bit number beyond the signed range, and everything else, as its text.
    out << quint8(Text) << value.toString();
}

QVariant ReportSpool::readValue(QDataStream& in)
{
    quint8 tag = Null;
    in >> tag;
    switch (tag) {
    case Integer: {
        qint64 number = 0;
        in >> number;
        return QVariant(static_cast<qlonglong>(number));
    }
    case Number: {
        double number = 0.0;
        in >> number;
        return QVariant(number);
    }
    case Text: {
        QString text;
        in >> text;
        return QVariant(text);
    }
    case Date: {
        QDate date;
        in >> date;
        return QVariant(date);
    }
    case DateTime: {
        QDateTime moment;
        in >> moment;
        return QVariant(moment);
    }
    case HostDateTime: {
        double days = 0.0;
        in >> days;
        return QVariant::fromValue(rtl::TDateTime(days));
    }
    default:
        return {};
    }
}

ReportSpool::ReportSpool(QList<qsizetype> kept)
    : kept_(std::move(kept)), file_(QDir::temp().filePath(QStringLiteral("ksv-relatorio-XXXXXX")))
{
}

void ReportSpool::open()
{
    if (!file_.open())
        fail();
    // Named once, here: a temporary file gets its name when first asked (Qt opens it unnamed
    // where it can), and two threads asking at once would give it two.
    path_ = file_.fileName();
    out_.setDevice(&file_);
}

// A row shorter than a kept index gets a null there, so every row holds the same number of values:
// keeping 0 and 3 of a three-value row writes the first value, then a null.
qint64 ReportSpool::append(const QVariantList& values)
{
    const qint64 start = file_.pos();
    for (const qsizetype index : kept_)
        writeValue(out_, index < values.size() ? values[index] : QVariant());
    if (out_.status() != QDataStream::Ok)
        fail();
    return start;
}

void ReportSpool::flush()
{
    if (!file_.flush())
        fail();
}

void ReportSpool::fail() const
{
    // Taken first, before the calls below can change errno.
    const int systemError = errno;
    throw ReportError(
        QStringLiteral("Não foi possível guardar as linhas do relatório em %1 (%2).")
            .arg(QDir::toNativeSeparators(file_.fileName()), FileWriteReason(file_, systemError)));
}

ReportSpool::Reader::Reader(const QString& path) : file_(path)
{
    if (file_.open(QIODevice::ReadOnly))
        in_.setDevice(&file_);
}

void ReportSpool::Reader::seek(qint64 offset)
{
    file_.seek(offset);
    // A stream keeps its error status, so an earlier read past the end would make every later read
    // fail.
    in_.resetStatus();
}

// The size of `values` on entry sets how many values are read, so it must equal the number kept.
// `end` is checked only before a row and must be a row's boundary. False also means a failed read,
// with `values` partly overwritten.
bool ReportSpool::Reader::next(QVariantList& values, qint64 end)
{
    if (!file_.isOpen() || file_.pos() >= end)
        return false;
    const qsizetype count = values.size();
    for (qsizetype i = 0; i < count; ++i)
        values[i] = readValue(in_);
    return in_.status() == QDataStream::Ok;
}

} // namespace qr
