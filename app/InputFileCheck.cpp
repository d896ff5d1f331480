#include "InputFileCheck.h"

#include <QFile>

#include <sys/stat.h>

QString RegularFileProblem(const QString& fileName)
{
    // stat, not an opening: opening a FIFO waits for its writer.
    struct stat status {};
    if (::stat(QFile::encodeName(fileName).constData(), &status) != 0)
        return {};
    if (S_ISREG(status.st_mode) || S_ISDIR(status.st_mode))
        return {};
    return QStringLiteral("não é um arquivo comum (é um FIFO, um dispositivo ou um soquete)");
}
