#pragma once

#include <QString>

class QWidget;

namespace vcl {

// Popups that a screen reader reaches from the application, as it reaches its other windows.
// Qt leaves windows of the popup kind out of the application's children (a menu or a drop-down
// list is reached through what it drops from), so a popup that is a window of its own for the
// user, such as the calendar a date edit drops down, would be missing from what the reader
// walks. A popup marked here is listed among the application's windows while it shows, as a
// window of that name, and its parent is the application.
void MarkAsAccessibleWindow(QWidget& popup, const QString& name);

// The accessibility factories that do so: installed for the application's life (TApplication).
void InstallAccessiblePopups();
void RemoveAccessiblePopups();

} // namespace vcl
