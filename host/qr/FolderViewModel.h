#pragma once

#include <QIdentityProxyModel>

namespace qr {

// What the export dialog shows of a folder: the file system's model as it is, but for one thing.
// To indent the name column's heading as far as the names below it, Qt's model gives a new blank
// image each time the heading is painted, and the heading paints it through Qt's pixmap cache
// under a new key each time; Qt 6.4 keeps every key it was given (about 160 bytes each) for the
// life of the process, so each export left some 2 KiB behind for good. This model gives the same
// blank image every time, kept in that cache under a name of its own.
class FolderViewModel : public QIdentityProxyModel {
    Q_OBJECT

public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
};

} // namespace qr
