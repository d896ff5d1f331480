#pragma once

#include "ModuleLauncher.h"

#include <QMainWindow>

class QMdiArea;

// The host's frame: the MDI area the screens open in and the menu that opens them.
class HostWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit HostWindow(QWidget* parent = nullptr);
    ~HostWindow() override;

    QMdiArea* mdiArea() const { return area_; }
    // Opens a module's screen; a failure is shown by the application's error handler.
    void openModule(const QString& package);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();

    QMdiArea* area_;
    ModuleLauncher launcher_;
};
