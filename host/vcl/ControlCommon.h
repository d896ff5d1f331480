#pragma once

#include "rtl/AnsiString.h"
#include "vcl/ControlAppearance.h"
#include "vcl/ControlEventBridge.h"
#include "vcl/ControlGeometry.h"
#include "vcl/ControlHint.h"
#include "vcl/ControlTraits.h"
#include "vcl/TFont.h"
#include "vcl/TMethod.h"
#include "vcl/Types.h"

#include <QObject>

class QWidget;

namespace vcl {

// The settings and events every control shares, for controls that derive from different Qt
// widgets: each holds one, and VCL_CONTROL (ControlProperties.h) publishes it. It watches the
// control's Qt events and raises OnClick, OnEnter, OnExit and OnKeyPress from them. Each concern
// has a part of its own: the place and size (ControlGeometry), the hint (ControlHint), the font and
// colour (ControlAppearance) and the events (ControlEventBridge).
class ControlCommon : public QObject {
    Q_OBJECT

public:
    ControlCommon(QWidget* control, const ControlTraits& traits);

    // The common part of a control, or null for a widget that is no control.
    static ControlCommon* Of(const QWidget* widget);

    QWidget* Control() const { return control_; }
    bool Windowed() const { return traits_.windowed; }

    int Left() const { return geometry_.Left(); }
    void SetLeft(int left) { geometry_.SetLeft(left); }
    int Top() const { return geometry_.Top(); }
    void SetTop(int top) { geometry_.SetTop(top); }
    int Width() const { return geometry_.Width(); }
    void SetWidth(int width) { geometry_.SetWidth(width); }
    int Height() const { return geometry_.Height(); }
    void SetHeight(int height) { geometry_.SetHeight(height); }
    bool Enabled() const;
    void SetEnabled(bool enabled);
    bool Visible() const;
    void SetVisible(bool visible);

    rtl::AnsiString Hint() const { return hint_.Hint(); }
    void SetHint(const rtl::AnsiString& hint) { hint_.SetHint(hint); }
    bool ShowHint() const { return hint_.ShowHint(); }
    void SetShowHint(bool showHint) { hint_.SetShowHint(showHint); }
    bool ParentShowHint() const { return hint_.ParentShowHint(); }
    void SetParentShowHint(bool parentShowHint) { hint_.SetParentShowHint(parentShowHint); }

    TFont* Font() { return appearance_.Font(); }
    bool ParentFont() const { return appearance_.ParentFont(); }
    void SetParentFont(bool parentFont) { appearance_.SetParentFont(parentFont); }
    TColor Color() const { return appearance_.Color(); }
    void SetColor(TColor color) { appearance_.SetColor(color); }
    bool ParentColor() const { return appearance_.ParentColor(); }
    void SetParentColor(bool parentColor) { appearance_.SetParentColor(parentColor); }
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

    TMethod OnClick() const { return events_.OnClick(); }
    void SetOnClick(const TMethod& handler) { events_.SetOnClick(handler); }
    TMethod OnEnter() const { return events_.OnEnter(); }
    void SetOnEnter(const TMethod& handler) { events_.SetOnEnter(handler); }
    TMethod OnExit() const { return events_.OnExit(); }
    void SetOnExit(const TMethod& handler) { events_.SetOnExit(handler); }
    TMethod OnKeyPress() const { return events_.OnKeyPress(); }
    void SetOnKeyPress(const TMethod& handler) { events_.SetOnKeyPress(handler); }

    // What a typed character goes through before the control takes it; by default OnKeyPress. A
    // control class that filters keys itself (the platform's virtual KeyPress) puts its own here
    // and runs OnKeyPress from it.
    using KeyPressHandler = ControlEventBridge::KeyPressHandler;
    void SetKeyPressHandler(KeyPressHandler handler)
    {
        events_.SetKeyPressHandler(std::move(handler));
    }
    // Runs the key press handler on the character: OnKeyPress, or the control's own.
    void KeyPress(char& key) { events_.KeyPress(key); }

    // Runs OnClick; a failure reaches the caller.
    void Click() { events_.Click(); }
    // Hands the character to OnKeyPress as if it had been typed, then delivers to the control
    // what the handler left (nothing when it cleared it to #0). A failure reaches the caller.
    void TypeCharacter(char key) { events_.TypeCharacter(key); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyFocusPolicy();

    QWidget* control_;
    ControlTraits traits_;
    ControlGeometry geometry_;
    ControlHint hint_;
    ControlAppearance appearance_;
    ControlEventBridge events_;
    int tag_ = 0;
    int tabOrder_ = -1;
    bool tabStop_;
    quint64 creationIndex_;
};

} // namespace vcl
