#pragma once

#include "rtl/AnsiString.h"
#include "vcl/TFont.h"
#include "vcl/TMethod.h"
#include "vcl/Types.h"

#include <QObject>

#include <functional>

class QFocusEvent;
class QKeyEvent;
class QMouseEvent;
class QWidget;

namespace vcl {

// How a kind of control starts out.
struct ControlTraits {
    // Takes the focus and has a place in its parent's tab order (the platform's windowed
    // control); a graphic control (a label, a bevel, a speed button) never takes the focus.
    bool windowed = true;
    bool tabStop = true;
    // Its focus while TabStop is off: reached by a click, skipped by the Tab key.
    Qt::FocusPolicy untabbedFocus = Qt::ClickFocus;
    TColor color = clBtnFace;
    bool parentColor = true;
    bool parentFont = true;
    // Raises OnClick itself, from its own Qt signal, rather than from a mouse click on it.
    bool clicksItself = false;
};

// The settings and events every control shares, for controls that derive from different Qt
// widgets: each holds one, and VCL_CONTROL (ControlProperties.h) publishes it. It watches the
// control's Qt events and raises OnClick, OnEnter, OnExit and OnKeyPress from them.
class ControlCommon : public QObject {
    Q_OBJECT

public:
    ControlCommon(QWidget* control, const ControlTraits& traits);

    // The common part of a control, or null for a widget that is no control.
    static ControlCommon* Of(const QWidget* widget);

    QWidget* Control() const { return control_; }
    bool Windowed() const { return traits_.windowed; }

    int Left() const;
    void SetLeft(int left);
    int Top() const;
    void SetTop(int top);
    int Width() const;
    void SetWidth(int width);
    int Height() const;
    void SetHeight(int height);
    bool Enabled() const;
    void SetEnabled(bool enabled);
    bool Visible() const;
    void SetVisible(bool visible);

    rtl::AnsiString Hint() const { return hint_; }
    void SetHint(const rtl::AnsiString& hint);
    bool ShowHint() const;
    void SetShowHint(bool showHint);
    bool ParentShowHint() const { return parentShowHint_; }
    void SetParentShowHint(bool parentShowHint);

    TFont* Font() { return &font_; }
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool parentFont);
    TColor Color() const;
    void SetColor(TColor color);
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool parentColor);
    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }

    int TabOrder() const { return tabOrder_; }
    void SetTabOrder(int tabOrder) { tabOrder_ = tabOrder; }
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool tabStop);
    // Orders controls of one parent that share a tab position: the one made first comes first.
    quint64 CreationIndex() const { return creationIndex_; }

    bool CanFocus() const;
    bool Focused() const;
    // Moves the focus to the control when it can take it; a control that can't is left alone.
    void SetFocus();

    TMethod OnClick() const { return onClick_; }
    void SetOnClick(const TMethod& handler) { onClick_ = handler; }
    TMethod OnEnter() const { return onEnter_; }
    void SetOnEnter(const TMethod& handler) { onEnter_ = handler; }
    TMethod OnExit() const { return onExit_; }
    void SetOnExit(const TMethod& handler) { onExit_ = handler; }
    TMethod OnKeyPress() const { return onKeyPress_; }
    void SetOnKeyPress(const TMethod& handler) { onKeyPress_ = handler; }

    // What a typed character goes through before the control takes it; by default OnKeyPress. A
    // control class that filters keys itself (the platform's virtual KeyPress) puts its own here
    // and runs OnKeyPress from it.
    using KeyPressHandler = std::function<void(char& key)>;
    void SetKeyPressHandler(KeyPressHandler handler) { keyPress_ = std::move(handler); }
    // Runs the key press handler on the character: OnKeyPress, or the control's own.
    void KeyPress(char& key);

    // Runs OnClick; a failure reaches the caller.
    void Click();
    // Hands the character to OnKeyPress as if it had been typed, then delivers to the control
    // what the handler left (nothing when it cleared it to #0). A failure reaches the caller.
    void TypeCharacter(char key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followParentFont();
    void applyFont();
    void applyPalette();
    void applyFocusPolicy();
    bool filterKeyPress(QKeyEvent* event);
    void filterMouse(QMouseEvent* event);
    bool focusMovesWithinForm(const QFocusEvent* event) const;
    void deliver(char key);
    void raise(const TMethod& handler);

    QWidget* control_;
    ControlTraits traits_;
    TFont font_;
    bool parentFont_;
    bool following_ = false;
    TColor color_;
    bool parentColor_;
    bool colorSet_ = false;
    rtl::AnsiString hint_;
    bool showHint_ = false;
    bool parentShowHint_ = true;
    int tag_ = 0;
    int tabOrder_ = -1;
    bool tabStop_;
    quint64 creationIndex_;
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
