#include "vcl/DialogWindow.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>
#include <QWidget>

namespace vcl {

namespace {

// The icon and the buttons a window manager sets beside the title, and their margins.
constexpr int kTitleBarButtons = 160;

// A message box works its size out when it shows, from what its layout needs: a row of the
// title's width makes it need that much.
void widenToTitle(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    const QMargins margins = grid->contentsMargins();
    const int width = TitleBarWidth(box) - margins.left() - margins.right();
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

} // namespace

void DressAsDialog(QWidget& dialog)
{
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
}

int TitleBarWidth(const QWidget& window)
{
    // Window managers write titles in bold, mostly.
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(window.windowTitle()) + kTitleBarButtons;
}

int ExecMessageBox(QMessageBox::Icon icon, const QString& title, const QString& text,
                   QWidget* parent)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    return ExecMessageBox(box);
}

int ExecMessageBox(QMessageBox& box)
{
    DressAsDialog(box);
    widenToTitle(box);
    return box.exec();
}

} // namespace vcl
