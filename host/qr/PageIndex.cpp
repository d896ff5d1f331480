/*
 * Keeps one record per page start in a temporary file and reads any of them back by page number.
 * The adding thread calls open once, then append, flush and publish in that order: a place waits
 * in pending_ until its bytes have reached the file, because a reader given it sooner could seek
 * past what is written. at() takes the place under the mutex and reads the record on its own
 * handle.
 */
#include "qr/PageIndex.h"

#include "qr/FileWriteError.h"
#include "qr/ReportError.h"
#include "qr/ReportSpool.h"

#include <QDir>
#include <QMutexLocker>

#include <cerrno>

namespace qr {

namespace {

// Unsigned, so a negative count splits and joins bit for bit: -1 goes out as two words of all ones
// and comes back as -1.
__extension__ typedef unsigned __int128 Bits;

void writeAmounts(QDataStream& out, const QList<Amount>& amounts)
{
    out << static_cast<quint32>(amounts.size());
    for (const Amount& amount : amounts) {
        const auto count = static_cast<Bits>(amount.count());
        out << static_cast<quint64>(count >> 64) << static_cast<quint64>(count);
    }
}

QList<Amount> readAmounts(QDataStream& in)
{
    quint32 size = 0;
    in >> size;
    QList<Amount> amounts;
    // The status ends the loop on a short file, where a damaged size could otherwise ask for
    // billions of entries.
    for (quint32 i = 0; i < size && in.status() == QDataStream::Ok; ++i) {
        quint64 high = 0;
        quint64 low = 0;
        in >> high >> low;
        const auto count = (static_cast<Bits>(high) << 64) | low;
        amounts << Amount(static_cast<Amount::Count>(count));
    }
    return amounts;
}

} // namespace

PageIndex::PageIndex() : file_(QDir::temp().filePath(QStringLiteral("ksv-paginas-XXXXXX")))
{
}

void PageIndex::open()
{
    if (!file_.open())
        fail(file_);
    // Named once, here, as the spool is (ReportSpool::open).
    path_ = file_.fileName();
    out_.setDevice(&file_);
}

void PageIndex::append(const Start& start)
{
    // pos() counts bytes still in the file's buffer, so the place is right before any flush.
    pending_ << file_.pos();
    const GroupEngine::State& state = start.state;
    out_ << start.offset << start.finishing << static_cast<quint32>(state.open.size());
    for (const GroupEngine::OpenGroup& group : state.open) {
        // The key as the spool keeps a row's values: what the rows taken up again compare with.
        ReportSpool::writeValue(out_, group.key);
        out_ << group.shown;
        writeAmounts(out_, group.sums);
    }
    writeAmounts(out_, state.grand);
    out_ << state.rows << state.noRowsTold;
    // The stream keeps its first error, so one check after all the writes covers the record.
    if (out_.status() != QDataStream::Ok)
        fail(file_);
}

void PageIndex::flush()
{
    if (!file_.flush())
        fail(file_);
}

void PageIndex::publish()
{
    const QMutexLocker lock(&mutex_);
    places_ << std::exchange(pending_, {});
}

int PageIndex::size() const
{
    const QMutexLocker lock(&mutex_);
    return static_cast<int>(places_.size());
}

PageIndex::Start PageIndex::at(int number) const
{
    qint64 place = 0;
    {
        const QMutexLocker lock(&mutex_);
        // Page 1 is entry 0. The lock covers only this lookup, so a slow read does not hold up the
        // adding thread.
        place = places_.at(number - 1);
    }
    // Opened by path_, set once in open(); file_ and its position belong to the adding thread.
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(place))
        failReading();
    QDataStream in(&file);
    Start start;
    quint32 groups = 0;
    in >> start.offset >> start.finishing >> groups;
    GroupEngine::State& state = start.state;
    for (quint32 i = 0; i < groups && in.status() == QDataStream::Ok; ++i) {
        GroupEngine::OpenGroup group;
        group.key = ReportSpool::readValue(in);
        in >> group.shown;
        group.sums = readAmounts(in);
        state.open << std::move(group);
    }
    // The fields must be read in the order and widths append wrote them, since the record carries
    // no tags.
    state.grand = readAmounts(in);
    in >> state.rows >> state.noRowsTold;
    if (in.status() != QDataStream::Ok)
        failReading();
    return start;
}

void PageIndex::fail(const QFileDevice& file) const
{
    // Taken before the message is built, as the calls that build it may change errno.
    const int systemError = errno;
    throw ReportError(
        QStringLiteral("Não foi possível guardar o índice das páginas do relatório em %1 (%2).")
            .arg(QDir::toNativeSeparators(file.fileName()), FileWriteReason(file, systemError)));
}

void PageIndex::failReading() const
{
    throw ReportError(
        QStringLiteral("Não foi possível ler o índice das páginas do relatório em %1.")
            .arg(QDir::toNativeSeparators(path_)));
}

} // namespace qr
