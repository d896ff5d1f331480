/*
 * Decides when a file written by another program is there and complete, by comparing its state on
 * disk with a stamp taken beforehand. done() is to be called repeatedly, as it remembers the last
 * look.
 */
#include "ScriptFileWait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

ScriptFileWait::Stamp ScriptFileWait::Stamp::of(const QString& path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    Stamp stamp;
    stamp.exists = true;
    stamp.regular = S_ISREG(status.st_mode);
    stamp.device = status.st_dev;
    stamp.inode = status.st_ino;
    stamp.modifiedNs = qint64(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
    stamp.size = status.st_size;
    return stamp;
}

ScriptFileWait::ScriptFileWait(QString path, Stamp before) : path_(std::move(path)), before_(before)
{
}

QString ScriptFileWait::canonical(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

std::optional<QString> ScriptFileWait::problem() const
{
    // Tested on the text, since a folder that does not exist yet has no state to look at.
    if (path_.endsWith(u'/'))
        return QStringLiteral("%1 é o nome de uma pasta, não de um arquivo").arg(path_);
    const Stamp now = Stamp::of(path_);
    if (!now.exists || now.regular)
        return std::nullopt;
    if (QFileInfo(path_).isDir())
        return QStringLiteral("%1 é uma pasta, não um arquivo").arg(path_);
    return QStringLiteral("%1 não é um arquivo comum (é um FIFO, um dispositivo ou um soquete)")
        .arg(path_);
}

bool ScriptFileWait::isNew(const Stamp& now) const
{
    if (!now.exists || !now.regular)
        return false;
    if (!before_.exists)
        return true;
    // A replaced file is new by its inode even with an older time; the same file needs a later
    // one.
    return now.device != before_.device || now.inode != before_.inode ||
           now.modifiedNs > before_.modifiedNs;
}

bool ScriptFileWait::done()
{
    const Stamp now = Stamp::of(path_);
    if (!isNew(now)) {
        // A file gone or not new starts the comparison over.
        lastSeen_.reset();
        return false;
    }
    // Here even an empty file counts as done.
    if (toldWritten_)
        return true;
    // Another program's file: written to its end once it holds still between two looks.
    const bool still = now.size > 0 && lastSeen_ && *lastSeen_ == now;
    // The first look at a new file has nothing to compare with, so it answers false.
    lastSeen_ = now;
    return still;
}
