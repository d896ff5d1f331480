#include "WindowMenu.h"

#include "vcl/MdiPlacement.h"

#include <QActionGroup>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>

#include <algorithm>

namespace {

// The first nine are chosen by their number, as the list's keys.
constexpr int kNumberedWindows = 9;

QString entryText(int number, const QString& title)
{
    QString shown = title;
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    if (number <= kNumberedWindows)
        return QStringLiteral("&%1 %2").arg(number).arg(shown);
    return QStringLiteral("%1 %2").arg(number).arg(shown);
}

// Ctrl+F4 closes the window, as in every MDI program, besides the platform's own key for
// closing (Ctrl+W), which the window's menu has.
void closeWithKey(QMdiSubWindow& window)
{
    const QList<QKeySequence> platformKeys = QKeySequence::keyBindings(QKeySequence::Close);
    const QKeySequence key(Qt::CTRL | Qt::Key_F4);
    if (!window.systemMenu())
        return;
    for (QAction* action : window.systemMenu()->actions()) {
        QList<QKeySequence> keys = action->shortcuts();
        const bool closes =
            std::any_of(platformKeys.cbegin(), platformKeys.cend(),
                        [&keys](const QKeySequence& k) { return keys.contains(k); });
        if (!closes || keys.contains(key))
            continue;
        keys.append(key);
        action->setShortcuts(keys);
    }
}

void bringToFront(QMdiArea& area, QMdiSubWindow& window)
{
    if (window.isMinimized())
        window.showNormal();
    area.setActiveSubWindow(&window);
}

} // namespace

WindowMenu::WindowMenu(QMdiArea& area, QWidget* parent)
    : QMenu(QStringLiteral("&Janelas"), parent), area_(area), windows_(new QActionGroup(this))
{
    setObjectName(QStringLiteral("mnuJanelas"));
    // A check mark on the active one, as in every window list, rather than a radio mark.
    windows_->setExclusive(false);
    addCommands();
    // Kept as the windows are, so the keys of the list and a reader of the menu find it whole.
    connect(this, &QMenu::aboutToShow, this, &WindowMenu::listWindows);
    connect(&area_, &QMdiArea::subWindowActivated, this, &WindowMenu::listWindows);
    connect(&area_, &QMdiArea::subWindowActivated, this, [](QMdiSubWindow* window) {
        if (window)
            closeWithKey(*window);
    });
    listWindows();
}

QList<QAction*> WindowMenu::WindowActions() const
{
    return windows_->actions();
}

void WindowMenu::addCommands()
{
    QAction* cascade =
        addAction(QStringLiteral("&Cascata"), this, [this] { vcl::MdiPlacement::cascade(area_); });
    cascade->setObjectName(QStringLiteral("actCascata"));
    QAction* tile =
        addAction(QStringLiteral("&Lado a lado"), this, [this] { vcl::MdiPlacement::tile(area_); });
    tile->setObjectName(QStringLiteral("actLadoALado"));
    addSeparator();
    QAction* next =
        addAction(QStringLiteral("&Próxima janela"), &area_, &QMdiArea::activateNextSubWindow);
    next->setObjectName(QStringLiteral("actProximaJanela"));
    next->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F6));
    QAction* previous =
        addAction(QStringLiteral("Janela &anterior"), &area_, &QMdiArea::activatePreviousSubWindow);
    previous->setObjectName(QStringLiteral("actJanelaAnterior"));
    previous->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F6));
    QAction* close =
        addAction(QStringLiteral("&Fechar janela"), &area_, &QMdiArea::closeActiveSubWindow);
    close->setObjectName(QStringLiteral("actFecharJanela"));
    // Shown here, but the key is the window's own (closeWithKey): the frame's as well would
    // make it ambiguous, and neither would close.
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
    close->setShortcutContext(Qt::WidgetShortcut);
    addSeparator();
}

void WindowMenu::listWindows()
{
    for (QAction* entry : windows_->actions()) {
        windows_->removeAction(entry);
        removeAction(entry);
        entry->deleteLater();
    }
    const QMdiSubWindow* active = area_.activeSubWindow();
    int number = 0;
    for (QMdiSubWindow* window : area_.subWindowList(QMdiArea::CreationOrder)) {
        if (window->isHidden())
            continue;
        QAction* entry = addAction(entryText(++number, window->windowTitle()));
        entry->setCheckable(true);
        entry->setChecked(window == active);
        windows_->addAction(entry);
        // Closing a window that is not the active one changes nothing else the list follows.
        connect(window, &QObject::destroyed, this, &WindowMenu::listWindows,
                static_cast<Qt::ConnectionType>(Qt::UniqueConnection | Qt::QueuedConnection));
        QPointer<QMdiSubWindow> chosen = window;
        connect(entry, &QAction::triggered, this, [this, chosen] {
            if (chosen)
                bringToFront(area_, *chosen);
            // The check follows the window in front, which restoring a minimised one may
            // have announced before it was.
            listWindows();
        });
    }
}
