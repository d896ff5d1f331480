/*
 * Writes rows one after another to a temporary file through one data stream and reads them back in
 * the same order: append all, rewind once, then call next until it returns false.
 */
#include "qr/SubtotalSpool.h"

#include "qr/FileWriteError.h"
#include "qr/ReportError.h"

#include <QDir>

#include <cerrno>

namespace qr {

SubtotalSpool::SubtotalSpool(QString targetPath)
    : targetPath_(std::move(targetPath)),
      file_(QDir::tempPath() + QStringLiteral("/ksv-subtotais-XXXXXX"))
{
    if (!file_.open())
        fail();
    stream_.setDevice(&file_);
}

void SubtotalSpool::append(const Row& row)
{
    // `next` must read these fields in the same order and types, since the stream carries no
    // names.
    stream_ << row.level << row.label << row.cells << row.sums << row.shortLabel;
    if (stream_.status() != QDataStream::Ok)
        fail();
    ++count_;
}

void SubtotalSpool::rewind()
{
    // Buffered writes may fail only when flushed, so a full disk can first show here.
    if (!file_.flush() || !file_.seek(0))
        fail();
    stream_.resetStatus();
    read_ = 0;
}

bool SubtotalSpool::next(Row& row)
{
    // The count ends the reading, so running out of bytes earlier is a failure.
    if (read_ >= count_)
        return false;
    stream_ >> row.level >> row.label >> row.cells >> row.sums >> row.shortLabel;
    if (stream_.status() != QDataStream::Ok)
        fail();
    ++read_;
    return true;
}

void SubtotalSpool::fail() const
{
    // Copied first, as building the message may change errno.
    const int systemError = errno;
    throw ReportError(
        QStringLiteral("Não foi possível gravar o arquivo %1 (%2).")
            .arg(QDir::toNativeSeparators(targetPath_), FileWriteReason(file_, systemError)));
}

} // namespace qr
