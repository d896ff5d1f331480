#include "vcl/ControlEventBridge.h"

#include "vcl/EventGuard.h"
#include "vcl/KeyCharacter.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QWidget>

namespace vcl {

namespace {
bool leavesTheForm(Qt::FocusReason reason)
{
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason ||
           reason == Qt::MenuBarFocusReason;
}
} // namespace

ControlEventBridge::ControlEventBridge(QWidget* control, const ControlTraits& traits, FormOf formOf)
    : control_(control), formOf_(formOf), windowed_(traits.windowed),
      clicksItself_(traits.clicksItself)
{
}

void ControlEventBridge::Click()
{
    raise(onClick_);
}

void ControlEventBridge::KeyPress(char& key)
{
    if (keyPress_) {
        keyPress_(key);
        return;
    }
    QObject* sender = control_;
    Invoke(onKeyPress_, sender, key);
}

void ControlEventBridge::TypeCharacter(char key)
{
    KeyPress(key);
    if (key != 0)
        deliver(key);
}

bool ControlEventBridge::Filter(QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        return filterKeyPress(static_cast<QKeyEvent*>(event));
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        filterMouse(static_cast<QMouseEvent*>(event));
        return false;
    case QEvent::FocusIn:
        entered_ = true;
        if (focusMovesWithinForm(static_cast<QFocusEvent*>(event)))
            RunGuarded([this] { raise(onEnter_); });
        return false;
    case QEvent::FocusOut:
        // Qt sends a focus-out to a control that never got its focus-in when a handler moves the
        // focus back while it travels (a date check returning to its edit): that is no exit, and
        // raising one would bounce the focus between two such controls for ever.
        if (entered_ && focusMovesWithinForm(static_cast<QFocusEvent*>(event))) {
            entered_ = false;
            RunGuarded([this] { raise(onExit_); });
        }
        return false;
    default:
        return false;
    }
}

bool ControlEventBridge::filterKeyPress(QKeyEvent* event)
{
    if (replaying_ || !windowed_ || !control_->isEnabled() ||
        (!keyPress_ && !onKeyPress_.isAssigned()))
        return false;
    const QByteArray typed = TypedCharacters(*event);
    if (typed.isEmpty())
        return false;
    if (typed.size() > 1) {
        for (const char key : typed)
            RunGuarded([this, key] { TypeCharacter(key); });
        return true;
    }
    bool passOn = false;
    RunGuarded([&] {
        char key = typed.front();
        KeyPress(key);
        if (key == typed.front())
            passOn = true;
        else if (key != 0)
            deliver(key);
    });
    return !passOn;
}

void ControlEventBridge::filterMouse(QMouseEvent* event)
{
    if (clicksItself_ || !control_->isEnabled() || event->button() != Qt::LeftButton)
        return;
    if (event->type() == QEvent::MouseButtonPress) {
        pressed_ = true;
        return;
    }
    const bool clicked = pressed_ && control_->rect().contains(event->position().toPoint());
    pressed_ = false;
    if (clicked)
        RunGuarded([this] { raise(onClick_); });
}

// The platform raises OnEnter and OnExit when the focus moves between the controls of one form,
// not when another window or a popup takes it, nor when the form's window comes back.
bool ControlEventBridge::focusMovesWithinForm(const QFocusEvent* event) const
{
    if (!windowed_ || leavesTheForm(event->reason()))
        return false;
    if (event->type() == QEvent::FocusIn)
        return true;
    const QWidget* next = QApplication::focusWidget();
    if (!next)
        return true;
    if (control_->isAncestorOf(next))
        return false;
    return formOf_(next) == formOf_(control_);
}

void ControlEventBridge::deliver(char key)
{
    const auto press = KeyPressFor(key);
    const QScopedValueRollback replaying(replaying_, true);
    QCoreApplication::sendEvent(control_, press.get());
}

void ControlEventBridge::raise(const TMethod& handler)
{
    QObject* sender = control_;
    Invoke(handler, sender);
}

} // namespace vcl
