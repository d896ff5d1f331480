#pragma once

#include "rtl/AnsiString.h"
#include "vcl/ControlGeometry.h"
#include "vcl/ControlTraits.h"
#include "vcl/TFont.h"
#include "vcl/TMethod.h"
#include "vcl/Types.h"

#include <QObject>

#include <functional>
#include <memory>

class QWidget;

namespace vcl {

// The settings and events every control shares, for controls that derive from different Qt
// widgets: each holds one, and VCL_CONTROL (ControlProperties.h) publishes it. It watches the
// control's Qt events and raises OnClick, OnEnter, OnExit and OnKeyPress from them. Each concern
// has a part of its own: the place and size (ControlGeometry, which Geometry gives), the hint
// (ControlHint), the font and colour (ControlAppearance) and the events (ControlEventBridge).
class ControlCommon : public QObject {
    Q_OBJECT

public:
    ControlCommon(QWidget* control, const ControlTraits& traits);
    ~ControlCommon() override;

    // The common part of a control, or null for a widget that is no control.
    static ControlCommon* Of(const QWidget* widget);
    // The form a control stands in: the nearest control up its parents made with the traits of
    // a form, the control itself when it is one; null when there is none.
    static QWidget* FormOf(const QWidget* control);

    QWidget* Control() const;
    bool Windowed() const;

    // The place and size in the parent.
    ControlGeometry& Geometry();
    const ControlGeometry& Geometry() const;
    bool Enabled() const;
    void SetEnabled(bool enabled);
    bool Visible() const;
    void SetVisible(bool visible);

    rtl::AnsiString Hint() const;
    void SetHint(const rtl::AnsiString& hint);
    bool ShowHint() const;
    void SetShowHint(bool showHint);
    bool ParentShowHint() const;
    void SetParentShowHint(bool parentShowHint);

    TFont* Font();
    bool ParentFont() const;
    void SetParentFont(bool parentFont);
    TColor Color() const;
    void SetColor(TColor color);
    bool ParentColor() const;
    void SetParentColor(bool parentColor);
    int Tag() const;
    void SetTag(int tag);

    int TabOrder() const;
    void SetTabOrder(int tabOrder);
    bool TabStop() const;
    void SetTabStop(bool tabStop);
    // Orders controls of one parent that share a tab position: the one made first comes first.
    quint64 CreationIndex() const;

    bool CanFocus() const;
    bool Focused() const;
    // Moves the focus to the control when it can take it; a control that can't is left alone.
    void SetFocus();

    TMethod OnClick() const;
    void SetOnClick(const TMethod& handler);
    TMethod OnEnter() const;
    void SetOnEnter(const TMethod& handler);
    TMethod OnExit() const;
    void SetOnExit(const TMethod& handler);
    TMethod OnKeyPress() const;
    void SetOnKeyPress(const TMethod& handler);

    // What a typed character goes through before the control takes it; by default OnKeyPress. A
    // control class that filters keys itself (the platform's virtual KeyPress) puts its own here
    // and runs OnKeyPress from it.
    using KeyPressHandler = std::function<void(char& key)>;
    void SetKeyPressHandler(KeyPressHandler handler);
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
    struct Private;
    std::unique_ptr<Private> d_;
};

} // namespace vcl
