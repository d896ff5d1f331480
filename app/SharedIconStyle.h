#pragma once

#include <QHash>
#include <QIcon>
#include <QPair>
#include <QProxyStyle>

// The host's style: the style it would have, whose standard icons (the file dialog's buttons and
// file types, the message boxes' marks, the frame's window buttons) are made once and shared.
// Qt's styles make each anew for every dialog, and Qt's pixmap cache keeps what it paints of an
// icon under the icon's own identity: every dialog added its icons' pixmaps under new keys, some
// 18 KiB a dialog until the cache was full, and Qt 6.4 keeps each key (about 160 bytes) even once
// its pixmap has gone. Shared icons are found in the cache again, so it does not grow.
class SharedIconStyle : public QProxyStyle {
    Q_OBJECT

public:
    // Over `base`, which it owns; the application's default style when null.
    explicit SharedIconStyle(QStyle* base = nullptr);

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

    // Puts the style over the application's own (QApplication owns it).
    static void install();

private:
    // By icon and the direction of the widget it is for: arrows point the other way from right
    // to left.
    mutable QHash<QPair<int, int>, QIcon> made_;
};
