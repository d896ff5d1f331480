/*
 * Sends a message to the user in one of two ways: show turns its kind into an icon and runs a
 * message box, while notify writes to a status bar and returns at once.
 */
#include "vcl/MessageBoxPresenter.h"

#include "vcl/DialogWindow.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QStatusBar>
#include <QTextStream>

namespace vcl {

namespace {
QMessageBox::Icon iconOf(MessagePresenter::Kind kind)
{
    switch (kind) {
    case MessagePresenter::Kind::Information:
        return QMessageBox::Information;
    case MessagePresenter::Kind::Warning:
        return QMessageBox::Warning;
    case MessagePresenter::Kind::Error:
        // Error shares the final return with any value outside the enumerators, so an unexpected
        // kind appears as critical.
        break;
    }
    return QMessageBox::Critical;
}
} // namespace

void MessageBoxPresenter::show(Kind kind, const QString& title, const QString& text)
{
    ExecMessageBox(iconOf(kind), title, text, QApplication::activeWindow());
}

} // namespace vcl

namespace vcl {

void MessageBoxPresenter::notify(Kind kind, const QString& title, const QString& text)
{
    Q_UNUSED(kind);
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* main = qobject_cast<QMainWindow*>(window); main && main->isVisible()) {
            // No timeout is given, so the text stays until something replaces or clears it.
            main->statusBar()->showMessage(text);
            main->statusBar()->setToolTip(text);
            return;
        }
    }
    QTextStream(stderr) << title << ": " << text << '\n';
}

} // namespace vcl
