#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

namespace vcl {

// A dialog's window as a dialog's: a title bar with the close button alone, no minimise or
// maximise (a dialog waits for its answer; it has nothing to give way to, nor to grow for).
void DressAsDialog(QWidget& dialog);

// The width a window needs for its whole title in a window manager's title bar, the icon and the
// buttons beside it; a narrower window has its title cut short ("KSV — G… presarial").
int TitleBarWidth(const QWidget& window);

// A message box over `parent`, dressed as a dialog and at least as wide as its title needs.
int ExecMessageBox(QMessageBox::Icon icon, const QString& title, const QString& text,
                   QWidget* parent);
// The same for a box made by the caller, once its texts and buttons are set.
int ExecMessageBox(QMessageBox& box);

} // namespace vcl
