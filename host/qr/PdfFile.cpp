#include "qr/PdfFile.h"

#include "qr/FileWriteError.h"
#include "qr/PdfOutlineUpdate.h"
#include "qr/ReportError.h"
#include "qr/ReportPageLayout.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace qr {

namespace {

constexpr double kPointsPerInch = 72.0;
constexpr double kMmPerInch = 25.4;

// Where a group's header stands on its PDF page: points from the page's top edge, the margin
// included.
double pointsFromTop(double layoutTop)
{
    return ReportPageLayout::kMarginMm / kMmPerInch * kPointsPerInch +
           layoutTop / ReportPageLayout::kDotsPerInch * kPointsPerInch;
}

QList<PdfOutlineUpdate::Bookmark> bookmarksOf(const QList<OutlineEntry>& outline)
{
    QList<PdfOutlineUpdate::Bookmark> bookmarks;
    bookmarks.reserve(outline.size());
    for (const OutlineEntry& entry : outline)
        bookmarks.append({entry.level, entry.shown, entry.page, pointsFromTop(entry.top)});
    return bookmarks;
}

} // namespace

PdfFile::PdfFile(QString targetPath) : targetPath_(std::move(targetPath))
{
    const QFileInfo target(targetPath_);
    file_.setFileTemplate(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                          QStringLiteral(".XXXXXX"));
    if (!file_.open())
        fail(errno);
}

void PdfFile::commit(const QList<OutlineEntry>& outline)
{
    if (!file_.flush())
        fail(errno);
    PdfOutlineUpdate::append(file_, bookmarksOf(outline));
    if (!file_.flush() || ::fsync(file_.handle()) != 0)
        fail(errno);
    // A new file is readable by all, as the other exports' are; a file replaced keeps its own.
    const QFileInfo target(targetPath_);
    file_.setPermissions(target.exists() ? target.permissions()
                                         : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ReadGroup | QFileDevice::ReadOther);
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(file_.fileName()).toStdString(),
                            QFile::encodeName(targetPath_).toStdString(), error);
    if (error)
        fail(error.value());
    file_.setAutoRemove(false);
    file_.close();
}

void PdfFile::fail(int systemError) const
{
    throw ReportError(
        QStringLiteral("Não foi possível gravar o arquivo %1 (%2).")
            .arg(QDir::toNativeSeparators(targetPath_), FileWriteReason(file_, systemError)));
}

} // namespace qr
