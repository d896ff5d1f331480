/*
 * Passes headings through from the source model, swapping an image decoration for one shared
 * pixmap.
 */
#include "qr/FolderViewModel.h"

#include <QImage>
#include <QPixmap>
#include <QPixmapCache>

namespace qr {

namespace {

const QString kIndentKey = QStringLiteral("ksv_folder_heading_indent");

} // namespace

QVariant FolderViewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    const QVariant given = QIdentityProxyModel::headerData(section, orientation, role);
    if (role != Qt::DecorationRole || !given.canConvert<QImage>())
        return given;
    QPixmap indent;
    // The cache may drop the pixmap at any time, so a miss makes it again from the image just
    // given.
    if (!QPixmapCache::find(kIndentKey, &indent)) {
        indent = QPixmap::fromImage(given.value<QImage>());
        QPixmapCache::insert(kIndentKey, indent);
    }
    return indent;
}

} // namespace qr
