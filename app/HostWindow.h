#pragma once

#include "ModuleLauncher.h"

#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QMetaObject>

class HostStatusBar;
class QMdiArea;
class QMenu;
class QMdiSubWindow;
class WindowMenu;

// The host's frame: the MDI area the screens open in and the menu that opens them.
class HostWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit HostWindow(QWidget* parent = nullptr);
    ~HostWindow() override;

    // The frame's title, which every message box of the host bears as well.
    static QString title();
    // The program's icon, which every window of the host bears.
    static QIcon icon();

    // Shows the frame at its usual size in the middle of the screen's available area where it
    // fits there with the window manager's frame around it, and maximised where it does not.
    void showWithinScreen();

    QMdiArea* mdiArea() const { return area_; }
    HostStatusBar* status() const { return status_; }
    WindowMenu* windowMenu() const { return windowMenu_; }
    // Opens a module's screen; a failure is shown by the application's error handler.
    void openModule(const QString& package);
    // Loads a module's package without opening its screen; false (nothing loaded) when it cannot
    // be loaded, which its opening then tells.
    bool loadModule(const QString& package);
    // Puts a menu of the host's that acts on the active screen before the windows' menu.
    void addScreenMenu(QMenu* menu);

signals:
    // The frame closes: its screens are still there, and go next.
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    // The status bar follows the lists of the screen that is active.
    void watchScreen(QMdiSubWindow* window);
    void showChosenCodes();

    QMdiArea* area_;
    HostStatusBar* status_;
    WindowMenu* windowMenu_ = nullptr;
    QList<QMetaObject::Connection> watched_;
    ModuleLauncher launcher_;
};
