/*
 * Finishes a written PDF by turning the report's outline into bookmarks, appending them and
 * putting the file in the target's place.
 */
#include "qr/PdfFile.h"

#include "qr/PdfOutlineUpdate.h"
#include "qr/ReportPageLayout.h"

#include <cerrno>
#include <utility>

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

PdfFile::PdfFile(QString targetPath) : file_(std::move(targetPath))
{
}

void PdfFile::commit(const QList<OutlineEntry>& outline)
{
    // The update is appended behind the PDF, so buffered bytes must go out first; errno is read at
    // once, before another call can change it.
    if (!file_.file().flush())
        file_.failWithSystemError(errno);
    // Appended before the replacement, so a failure here leaves the target untouched.
    PdfOutlineUpdate::append(file_.file(), bookmarksOf(outline));
    file_.replaceTarget();
}

} // namespace qr
