#include "qr/ExportFileName.h"

#include "vcl/TApplication.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace qr {

namespace {

bool isRefused(QChar c)
{
    static const QString kRefused = QStringLiteral("/\\:*?\"<>|");
    return c.unicode() < 0x20 || kRefused.contains(c);
}

// File systems take names of at most 255 bytes; the rest is room for the extension.
constexpr qsizetype kMaxNameBytes = 240;

// The name cut, at a whole character, to what the file system takes.
QString fitted(QString name)
{
    if (name.size() > kMaxNameBytes)
        name.truncate(kMaxNameBytes);
    if (name.back().isHighSurrogate())
        name.chop(1);
    while (QFile::encodeName(name).size() > kMaxNameBytes)
        name.chop(name.back().isLowSurrogate() ? 2 : 1);
    return name;
}

// A documents folder that does not exist (a new account, a server) would make the file dialog
// start in whatever folder the host was started from.
QString documentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() || !QFileInfo(documents).isDir() ? QDir::homePath() : documents;
}

} // namespace

QString FileNameOfTitle(const QString& reportTitle)
{
    QString name = reportTitle.trimmed();
    for (QChar& c : name) {
        if (isRefused(c))
            c = QLatin1Char('_');
    }
    // Leading dots would hide the file, and "." or ".." would name a folder.
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    return name.isEmpty() ? QStringLiteral("relatorio") : fitted(name);
}

QString DefaultExportPath(const QString& reportTitle, const QString& extension)
{
    return ExportPathIn({}, reportTitle, extension);
}

QString ExportPathIn(const QString& folder, const QString& reportTitle, const QString& extension)
{
    const QString where =
        !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : documentsFolder();
    return QDir(where).filePath(FileNameOfTitle(reportTitle) + QLatin1Char('.') + extension);
}

QString ExportStartPath(const QString& reportTitle, const QString& extension)
{
    const vcl::TApplication* application = vcl::Application();
    return ExportPathIn(application ? application->ExportFolder() : QString(), reportTitle,
                        extension);
}

void RememberExportFolder(const QString& path)
{
    if (vcl::TApplication* application = vcl::Application())
        application->SetExportFolder(QFileInfo(path).absolutePath());
}

} // namespace qr
