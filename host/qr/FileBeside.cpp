/*
 * Writes a file under a temporary name and renames it over its target once its data is on the
 * disk. The constructor opens it, callers write, and `replaceTarget` comes last; failures at each
 * step leave as a ReportError.
 */
#include "qr/FileBeside.h"

#include "qr/FileWriteError.h"
#include "qr/ReportError.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

namespace qr {

FileBeside::FileBeside(QString targetPath) : targetPath_(std::move(targetPath))
{
    const QFileInfo target(targetPath_);
    file_.setFileTemplate(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                          QStringLiteral(".XXXXXX"));
    if (!file_.open())
        failWithSystemError(errno);
}

void FileBeside::replaceTarget()
{
    // fsync reaches the file's data whichever handle wrote it.
    if (!file_.flush() || ::fsync(file_.handle()) != 0)
        failWithSystemError(errno);
    // A temporary file starts out open to its owner alone, and the rename would carry that over to
    // the target.
    const QFileInfo target(targetPath_);
    file_.setPermissions(target.exists() ? target.permissions()
                                         : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ReadGroup | QFileDevice::ReadOther);
    std::error_code error;
    // Unlike Qt's own rename, this one replaces a target that exists.
    std::filesystem::rename(QFile::encodeName(file_.fileName()).toStdString(),
                            QFile::encodeName(targetPath_).toStdString(), error);
    if (error)
        failWithSystemError(error.value());
    // Only now does the file stop being removed with this object; an error thrown earlier still
    // cleans it up.
    file_.setAutoRemove(false);
    file_.close();
}

void FileBeside::fail(const QString& reason) const
{
    throw ReportError(QStringLiteral("Não foi possível gravar o arquivo %1 (%2).")
                          .arg(QDir::toNativeSeparators(targetPath_), reason));
}

void FileBeside::failWithSystemError(int systemError) const
{
    fail(FileWriteReason(file_, systemError));
}

} // namespace qr
