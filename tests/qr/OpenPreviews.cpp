#include "OpenPreviews.h"

#include "qr/ReportPreview.h"

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace qrtest {

void deleteOpenPreviews()
{
    // Held as guards: deleting one preview may delete another window of the list.
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
        windows.append(window);
    for (const QPointer<QWidget>& window : windows) {
        if (qobject_cast<qr::ReportPreview*>(window.data()))
            delete window.data();
    }
}

} // namespace qrtest
