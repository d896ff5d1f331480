#pragma once

#include "vcl/ControlTraits.h"
#include "vcl/TMethod.h"

#include <functional>

class QEvent;
class QFocusEvent;
class QKeyEvent;
class QMouseEvent;
class QWidget;

namespace vcl {

// The bridge from a control's Qt events to its handlers: a click raises OnClick, the focus
// moving between the controls of a form raises OnEnter and OnExit, a typed character goes through
// OnKeyPress (or the control's own key filter) before the control takes it. A handler's failure
// stops at this edge (RunGuarded) and never enters Qt's event loop.
class ControlEventBridge {
public:
    // The form a control stands in, or null.
    using FormOf = QWidget* (*)(const QWidget* control);

    ControlEventBridge(QWidget* control, const ControlTraits& traits, FormOf formOf);

    TMethod OnClick() const { return onClick_; }
    void SetOnClick(const TMethod& handler) { onClick_ = handler; }
    TMethod OnEnter() const { return onEnter_; }
    void SetOnEnter(const TMethod& handler) { onEnter_ = handler; }
    TMethod OnExit() const { return onExit_; }
    void SetOnExit(const TMethod& handler) { onExit_ = handler; }
    TMethod OnKeyPress() const { return onKeyPress_; }
    void SetOnKeyPress(const TMethod& handler) { onKeyPress_ = handler; }

    using KeyPressHandler = std::function<void(char& key)>;
    void SetKeyPressHandler(KeyPressHandler handler) { keyPress_ = std::move(handler); }
    void KeyPress(char& key);
    void Click();
    void TypeCharacter(char key);

    // Handles one Qt event of the control; true when the control must not see it.
    bool Filter(QEvent* event);

private:
    bool filterKeyPress(QKeyEvent* event);
    void filterMouse(QMouseEvent* event);
    bool focusMovesWithinForm(const QFocusEvent* event) const;
    void deliver(char key);
    void raise(const TMethod& handler);

    QWidget* control_;
    FormOf formOf_;
    bool windowed_;
    bool clicksItself_;
    bool pressed_ = false;
    // Had the focus since it last raised OnExit: only a control that was entered can be left.
    bool entered_ = false;
    bool replaying_ = false;
    TMethod onClick_;
    TMethod onEnter_;
    TMethod onExit_;
    TMethod onKeyPress_;
    KeyPressHandler keyPress_;
};

} // namespace vcl
