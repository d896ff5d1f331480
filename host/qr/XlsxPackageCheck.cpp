/*
 * Reads a finished XLSX file back as a ZIP package and reports the first fault found, or an empty
 * text. `PackageReader` finds the end record, reads the central directory from it, then unpacks
 * each entry to compare its size and CRC with the directory's. Worksheet entries also stream
 * through a `SheetEnd`, whose last row must match the one the caller expects. The directory has to
 * be read first, since its offset bounds the entries' data.
 */
#include "qr/XlsxPackageCheck.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <zlib.h>

#include <algorithm>
#include <optional>

namespace qr {

namespace {

// ZIP records start with "PK" and two more bytes; read little-endian, 50 4B 05 06 gives
// 0x06054b50.
constexpr quint32 kEndSignature = 0x06054b50;
constexpr quint32 kDirectorySignature = 0x02014b50;
constexpr quint32 kLocalSignature = 0x04034b50;
// These sizes cover the fixed part of each record; names, extra fields and comments follow it with
// lengths of their own.
constexpr qint64 kEndSize = 22;
constexpr qint64 kDirectoryEntrySize = 46;
constexpr qint64 kLocalHeaderSize = 30;
constexpr qint64 kLongestComment = 0xFFFF;
constexpr quint16 kStored = 0;
constexpr quint16 kDeflated = 8;
constexpr qint64 kChunk = 256 * 1024;
// What follows a sheet's rows (the autofilter, the margins) is far shorter than this.
constexpr qsizetype kSheetTail = 8192;

// The caller makes sure that `at + 1` is inside the array. The casts to `quint8` matter where char
// is signed: a byte of 0x80 or more would otherwise spread ones over the high bits.
quint16 le16(const QByteArray& bytes, qsizetype at)
{
    return static_cast<quint16>(static_cast<quint8>(bytes[at]) |
                                (static_cast<quint8>(bytes[at + 1]) << 8));
}

quint32 le32(const QByteArray& bytes, qsizetype at)
{
    return static_cast<quint32>(le16(bytes, at)) |
           (static_cast<quint32>(le16(bytes, at + 2)) << 16);
}

// One entry as the central directory describes it. Sizes and offsets are 32 bits in the file but
// held in 64, so that adding them cannot overflow.
struct Entry {
    QByteArray name;
    quint16 method = 0;
    quint32 crc = 0;
    qint64 packedSize = 0;
    qint64 size = 0;
    qint64 localOffset = 0;
};

// The last row a sheet's XML opens and whether its rows close before the sheet data does, taken
// from the inflated XML as it streams by.
class SheetEnd {
public:
    void take(const char* data, qsizetype size)
    {
        // New data join the kept tail before the search, so a tag split between two chunks is
        // found whole.
        tail_.append(data, size);
        // A row whose number has not come yet is read again with the next chunk.
        const qsizetype row = tail_.lastIndexOf("<row r=\"");
        const qsizetype quote = row >= 0 ? tail_.indexOf('"', row + 8) : -1;
        // The opening text is 8 characters long: in `<row r="1042"` the number starts at `row +
        // 8`, the quote is at `row + 12`, and the 4 characters between give 1042. With no row or
        // no closing quote yet, `quote` is -1 and the earlier number stays.
        if (quote > row + 8)
            lastRow_ = tail_.mid(row + 8, quote - row - 8).toLongLong();
        // Cut only after the search. `lastRow_` outlives the bytes it came from, while
        // `rowsClosed` needs the closing tags still in the tail.
        if (tail_.size() > kSheetTail)
            tail_.remove(0, tail_.size() - kSheetTail);
    }

    qint64 lastRow() const { return lastRow_; }
    bool rowsClosed() const
    {
        const qsizetype end = tail_.lastIndexOf("</sheetData>");
        // `</row>` has 6 characters and must stand right before `</sheetData>`, so a sheet data
        // element without rows does not count as closed.
        return end >= 6 && tail_.mid(end - 6, 6) == "</row>";
    }

private:
    QByteArray tail_;
    qint64 lastRow_ = 0;
};

// Serves a single `check`: the size, the directory offset and the count of sheets build up in its
// fields and are not reset.
class PackageReader {
public:
    explicit PackageReader(const QString& path) : file_(path) {}

    QString check(const QList<qint64>& lastRows)
    {
        if (!file_.open(QIODevice::ReadOnly))
            return QStringLiteral("cannot open: ") + file_.errorString();
        // The size the system gives, not what the library thinks it wrote.
        size_ = QFileInfo(file_.fileName()).size();
        QList<Entry> entries;
        if (QString fault = readDirectory(entries); !fault.isEmpty())
            return fault;
        for (const Entry& entry : std::as_const(entries)) {
            const qsizetype sheet = sheetIndex(entry.name);
            SheetEnd end;
            // Every entry is unpacked and verified, sheet or not; only sheets have their rows
            // followed.
            if (QString fault = readEntry(entry, sheet >= 0 ? &end : nullptr); !fault.isEmpty())
                return QString::fromUtf8(entry.name) + QStringLiteral(": ") + fault;
            if (sheet < 0)
                continue;
            if (sheet >= lastRows.size())
                return QString::fromUtf8(entry.name) + QStringLiteral(": a sheet not written");
            if (end.lastRow() != lastRows[sheet] || !end.rowsClosed())
                return QStringLiteral("%1: the rows end at %2 (closed: %3), not at %4")
                    .arg(QString::fromUtf8(entry.name))
                    .arg(end.lastRow())
                    .arg(end.rowsClosed())
                    .arg(lastRows[sheet]);
            ++sheetsSeen_;
        }
        // A sheet absent from the package has no entry to fail on, so the count is what shows it.
        if (sheetsSeen_ != lastRows.size())
            return QStringLiteral("%1 sheets of %2").arg(sheetsSeen_).arg(lastRows.size());
        return {};
    }

private:
    // Gives all the bytes asked for or nothing, so callers can index up to `size` without checking
    // again.
    std::optional<QByteArray> readAt(qint64 offset, qint64 size)
    {
        if (offset < 0 || size < 0 || offset + size > size_ || !file_.seek(offset))
            return std::nullopt;
        QByteArray bytes = file_.read(size);
        if (bytes.size() != size)
            return std::nullopt;
        return bytes;
    }

    // The end record: the last one whose comment reaches the file's end exactly.
    QString readDirectory(QList<Entry>& entries)
    {
        // The end record is 22 bytes plus a comment of at most 65535, so the last 65557 bytes are
        // enough to find it.
        const qint64 searched = std::min(size_, kEndSize + kLongestComment);
        const auto tail = readAt(size_ - searched, searched);
        if (!tail || searched < kEndSize)
            return QStringLiteral("shorter than an end record");
        qsizetype end = -1;
        // Goes backwards from the last place a whole record fits. The comment length must lead
        // exactly to the end of the file, which rules out signature bytes that merely occur inside
        // other data. Without a comment the first place tried already matches.
        for (qsizetype at = tail->size() - kEndSize; at >= 0; --at) {
            if (le32(*tail, at) == kEndSignature &&
                at + kEndSize + le16(*tail, at + 20) == tail->size()) {
                end = at;
                break;
            }
        }
        if (end < 0)
            return QStringLiteral("no end record");
        const quint16 count = le16(*tail, end + 10);
        const qint64 directorySize = le32(*tail, end + 12);
        const qint64 directoryOffset = le32(*tail, end + 16);
        // The directory must end where the end record begins. In a file of 10000 bytes with no
        // comment that is 9978, so a directory at 9500 has to be 478 bytes long.
        if (directoryOffset + directorySize != size_ - searched + end)
            return QStringLiteral("the central directory is not where the end record says");
        const auto directory = readAt(directoryOffset, directorySize);
        if (!directory)
            return QStringLiteral("the central directory cannot be read");
        // Kept for `readEntry`, which lets no entry's data reach past this point.
        directoryOffset_ = directoryOffset;
        qsizetype at = 0;
        for (quint16 i = 0; i < count; ++i) {
            if (at + kDirectoryEntrySize > directory->size() ||
                le32(*directory, at) != kDirectorySignature)
                return QStringLiteral("directory entry %1 is damaged").arg(i + 1);
            Entry entry;
            entry.method = le16(*directory, at + 10);
            entry.crc = le32(*directory, at + 16);
            entry.packedSize = le32(*directory, at + 20);
            entry.size = le32(*directory, at + 24);
            const qsizetype nameLength = le16(*directory, at + 28);
            const qsizetype extra = le16(*directory, at + 30) + le16(*directory, at + 32);
            entry.localOffset = le32(*directory, at + 42);
            // Checked before the name is taken, because `mid` would quietly return a shorter one.
            if (at + kDirectoryEntrySize + nameLength + extra > directory->size())
                return QStringLiteral("directory entry %1 is cut").arg(i + 1);
            entry.name = directory->mid(at + kDirectoryEntrySize, nameLength);
            entries << entry;
            // For "xl/workbook.xml" with no extra field or comment the step is 46 + 15 = 61 bytes.
            at += kDirectoryEntrySize + nameLength + extra;
        }
        // Bytes left over mean that the entry count and the directory size disagree.
        if (at != directory->size())
            return QStringLiteral("the central directory holds more than its entries");
        return {};
    }

    QString readEntry(const Entry& entry, SheetEnd* sheet)
    {
        const auto local = readAt(entry.localOffset, kLocalHeaderSize);
        if (!local || le32(*local, 0) != kLocalSignature)
            return QStringLiteral("no local header");
        // The local header's own lengths place the data: its extra field may differ in length from
        // the directory's.
        const qint64 nameLength = le16(*local, 26);
        const qint64 extra = le16(*local, 28);
        const qint64 start = entry.localOffset + kLocalHeaderSize + nameLength + extra;
        // An unreadable name compares as different too, so this also covers a header cut short.
        if (readAt(entry.localOffset + kLocalHeaderSize, nameLength) != entry.name)
            return QStringLiteral("the local header names another entry");
        if (start + entry.packedSize > directoryOffset_)
            return QStringLiteral("the data run into the central directory");
        if (entry.method != kStored && entry.method != kDeflated)
            return QStringLiteral("compression method %1").arg(entry.method);
        return inflateEntry(entry, start, sheet);
    }

    QString inflateEntry(const Entry& entry, qint64 start, SheetEnd* sheet)
    {
        z_stream stream{};
        // Negative window bits select raw deflate, the form ZIP uses, with no zlib header or
        // checksum around it. A stored entry skips the call.
        if (entry.method == kDeflated && inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            return QStringLiteral("inflate cannot start");
        // Set up only once inflate has started, so each return below frees its state.
        const auto release = qScopeGuard([&] {
            if (entry.method == kDeflated)
                inflateEnd(&stream);
        });
        QByteArray out(kChunk, Qt::Uninitialized);
        uLong crc = crc32(0L, Z_NULL, 0);
        qint64 produced = 0;
        // Stored data carry no end mark of their own; their length is checked by the byte count
        // below.
        bool ended = entry.method == kStored;
        // Both methods deliver here, so the CRC, the count and the sheet's rows are all taken from
        // unpacked bytes.
        const auto deliver = [&](const char* data, qsizetype size) {
            crc = crc32(crc, reinterpret_cast<const Bytef*>(data), static_cast<uInt>(size));
            produced += size;
            if (sheet)
                sheet->take(data, size);
        };
        for (qint64 read = 0; read < entry.packedSize;) {
            const qint64 size = std::min(kChunk, entry.packedSize - read);
            auto in = readAt(start + read, size);
            if (!in)
                return QStringLiteral("the data are cut");
            read += size;
            if (entry.method == kStored) {
                deliver(in->constData(), in->size());
                continue;
            }
            stream.next_in = reinterpret_cast<Bytef*>(in->data());
            stream.avail_in = static_cast<uInt>(in->size());
            while (stream.avail_in > 0 && !ended) {
                stream.next_out = reinterpret_cast<Bytef*>(out.data());
                stream.avail_out = static_cast<uInt>(out.size());
                const int result = inflate(&stream, Z_NO_FLUSH);
                if (result != Z_OK && result != Z_STREAM_END)
                    return QStringLiteral("the data do not inflate (%1)").arg(result);
                // `avail_out` is the room left over, so the difference is what this call produced.
                deliver(out.constData(), out.size() - stream.avail_out);
                ended = result == Z_STREAM_END;
            }
        }
        if (!ended)
            return QStringLiteral("the compressed data end early");
        if (produced != entry.size || crc != entry.crc)
            return QStringLiteral("%1 bytes, CRC %2, not %3 bytes, CRC %4")
                .arg(produced)
                .arg(crc, 8, 16, QLatin1Char('0'))
                .arg(entry.size)
                .arg(entry.crc, 8, 16, QLatin1Char('0'));
        return {};
    }

    // "xl/worksheets/sheet3.xml" is the third sheet (2); -1 for any other entry.
    static qsizetype sheetIndex(const QByteArray& name)
    {
        constexpr QByteArrayView prefix("xl/worksheets/sheet");
        if (!name.startsWith(prefix) || !name.endsWith(".xml"))
            return -1;
        bool ok = false;
        // Takes what lies between the prefix and the 4 characters of ".xml": "sheet12.xml" gives
        // 12, hence index 11. An empty or non-numeric middle, or a zero, gives -1.
        const qsizetype number =
            name.mid(prefix.size(), name.size() - prefix.size() - 4).toLongLong(&ok);
        return ok && number > 0 ? number - 1 : -1;
    }

    QFile file_;
    qint64 size_ = 0;
    qint64 directoryOffset_ = 0;
    qsizetype sheetsSeen_ = 0;
};

} // namespace

// `lastRows` is in sheet order: its first number belongs to sheet1.xml, and its length is the
// number of sheets expected.
XlsxPackageCheck::XlsxPackageCheck(QString path, QList<qint64> lastRows)
    : path_(std::move(path)), lastRows_(std::move(lastRows))
{
}

QString XlsxPackageCheck::fault() const
{
    // A new reader each time starts the counts from zero and closes the file when it goes.
    return PackageReader(path_).check(lastRows_);
}

} // namespace qr
