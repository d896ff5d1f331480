#include "frm/ReportDirectory.h"

#include <QCoreApplication>
#include <QDir>

#include <optional>

namespace frm {

namespace {

// The one setting the package keeps: the application gives it, every screen reads it.
std::optional<QString>& chosenDirectory()
{
    static std::optional<QString> directory;
    return directory;
}

QString besideExecutable()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("reports"));
}

} // namespace

void SetReportDirectory(const QString& path)
{
    if (path.isEmpty())
        chosenDirectory().reset();
    else
        chosenDirectory() = path;
}

QString ReportDirectory()
{
    return chosenDirectory().value_or(besideExecutable());
}

void ResetReportDirectory()
{
    chosenDirectory().reset();
}

} // namespace frm
