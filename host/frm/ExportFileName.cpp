/*
 * Turns a report title into a usable file name and places it in the documents folder, or in the
 * home folder when the platform names no documents folder.
 */
#include "frm/ExportFileName.h"

#include <QDir>
#include <QStandardPaths>

namespace frm {

namespace {

bool isRefused(QChar c)
{
    static const QString kRefused = QStringLiteral("/\\:*?\"<>|");
    return c.unicode() < 0x20 || kRefused.contains(c);
}

QString documentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

} // namespace

QString FileNameOfTitle(const QString& reportTitle)
{
    // " Vendas 01/02 " becomes "Vendas 01_02". A blank title, or one of dots alone, ends up empty
    // here and takes the fallback name below.
    QString name = reportTitle.trimmed();
    for (QChar& c : name) {
        if (isRefused(c))
            c = QLatin1Char('_');
    }
    // Leading dots would hide the file, and "." or ".." would name a folder.
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    return name.isEmpty() ? QStringLiteral("relatorio") : name;
}

QString DefaultExportPath(const QString& reportTitle, const QString& extension)
{
    return QDir(documentsFolder())
        .filePath(FileNameOfTitle(reportTitle) + QLatin1Char('.') + extension);
}

} // namespace frm
