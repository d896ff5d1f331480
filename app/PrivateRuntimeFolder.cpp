#include "PrivateRuntimeFolder.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A directory (not a link to one) of this user's, which no one else may enter.
bool isPrivateDirectory(const QByteArray& path)
{
    struct stat status = {};
    return lstat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
           status.st_uid == geteuid() && (status.st_mode & 0777) == 0700;
}

} // namespace

void ChoosePrivateRuntimeFolder()
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    const QByteArray path =
        QFile::encodeName(QDir::temp().filePath(QStringLiteral("ksv-runtime-%1").arg(geteuid())));
    if (mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return;
    if (isPrivateDirectory(path))
        qputenv("XDG_RUNTIME_DIR", path);
}
