/*
 * Gathers what every control shares into one object that lives as a direct Qt child of its widget,
 * which is how Of finds it again. Most calls pass straight to a part held in Private: geometry,
 * hint, appearance or events. Qt's events arrive through the event filter, which sends font and
 * parent changes to the appearance, tooltips to the hint and the rest to the event bridge. Hint
 * and appearance reach the parent control's own part through functions handed to them, so they
 * need not know this class.
 */
#include "vcl/ControlCommon.h"

#include "vcl/ControlAppearance.h"
#include "vcl/ControlEventBridge.h"
#include "vcl/ControlGeometry.h"
#include "vcl/ControlHint.h"

#include <QApplication>
#include <QWidget>

#include <atomic>

namespace vcl {

namespace {
quint64 nextCreationIndex()
{
    static std::atomic<quint64> counter{0};
    // The first control gets 1, and later ones get higher numbers; being atomic, the counter gives
    // no number twice.
    return ++counter;
}
} // namespace

struct ControlCommon::Private {
    Private(QWidget* widget, const ControlTraits& kind);
    void applyFocusPolicy();

    QWidget* control;
    ControlTraits traits;
    ControlGeometry geometry;
    ControlHint hint;
    ControlAppearance appearance;
    ControlEventBridge events;
    int tag = 0;
    int tabOrder = -1;
    bool tabStop;
    quint64 creationIndex;
};

// Each part finds its parent control's own part through the parent's common part.
ControlCommon::Private::Private(QWidget* widget, const ControlTraits& kind)
    : control(widget), traits(kind), geometry(widget),
      hint(widget,
           [](const QWidget* of) -> const ControlHint* {
               // Of takes null, so a control without a parent widget simply has no part to follow.
               const ControlCommon* parent = Of(of->parentWidget());
               return parent ? &parent->d_->hint : nullptr;
           }),
      appearance(widget, kind,
                 [](const QWidget* of) -> const ControlAppearance* {
                     const ControlCommon* parent = Of(of->parentWidget());
                     return parent ? &parent->d_->appearance : nullptr;
                 }),
      events(widget, kind, &ControlCommon::FormOf), tabStop(kind.tabStop),
      creationIndex(nextCreationIndex())
{
}

ControlCommon::ControlCommon(QWidget* control, const ControlTraits& traits)
    : QObject(control), d_(std::make_unique<Private>(control, traits))
{
    d_->applyFocusPolicy();
    // Installed last, since the filter uses d_: the appearance already sets the control's font
    // while Private is being built.
    control->installEventFilter(this);
}

// Defined here because unique_ptr needs the complete Private to delete it.
ControlCommon::~ControlCommon() = default;

ControlCommon* ControlCommon::Of(const QWidget* widget)
{
    if (!widget)
        return nullptr;
    // The empty name matches any child of the type. A deeper search would give a plain container
    // the common part of some control inside it.
    return widget->findChild<ControlCommon*>(QString(), Qt::FindDirectChildrenOnly);
}

QWidget* ControlCommon::FormOf(const QWidget* control)
{
    // The search starts at the control itself, so a form answers with itself. Plain widgets on the
    // way have no common part and are passed over.
    for (const QWidget* widget = control; widget; widget = widget->parentWidget()) {
        if (const ControlCommon* common = Of(widget); common && common->d_->traits.form)
            return common->d_->control;
    }
    return nullptr;
}

QWidget* ControlCommon::Control() const
{
    return d_->control;
}

bool ControlCommon::Windowed() const
{
    return d_->traits.windowed;
}

ControlGeometry& ControlCommon::Geometry()
{
    return d_->geometry;
}

const ControlGeometry& ControlCommon::Geometry() const
{
    return d_->geometry;
}

bool ControlCommon::Enabled() const
{
    // The control's own setting: a control inside a disabled container keeps it.
    return !d_->control->testAttribute(Qt::WA_ForceDisabled);
}

void ControlCommon::SetEnabled(bool enabled)
{
    // Enabling a control inside a disabled container leaves it disabled for Qt but clears its own
    // flag, so Enabled() is true while CanFocus() stays false.
    d_->control->setEnabled(enabled);
}

bool ControlCommon::Visible() const
{
    // Qt counts a control as hidden until its window first shows; the platform, only once it
    // was made invisible.
    return !(d_->control->testAttribute(Qt::WA_WState_ExplicitShowHide) &&
             d_->control->testAttribute(Qt::WA_WState_Hidden));
}

void ControlCommon::SetVisible(bool visible)
{
    // Also sets the explicit show/hide attribute that Visible() reads, so a control hidden here
    // reads as invisible even before its window first shows.
    d_->control->setVisible(visible);
}

rtl::AnsiString ControlCommon::Hint() const
{
    return d_->hint.Hint();
}

void ControlCommon::SetHint(const rtl::AnsiString& hint)
{
    d_->hint.SetHint(hint);
}

bool ControlCommon::ShowHint() const
{
    return d_->hint.ShowHint();
}

void ControlCommon::SetShowHint(bool showHint)
{
    d_->hint.SetShowHint(showHint);
}

bool ControlCommon::ParentShowHint() const
{
    return d_->hint.ParentShowHint();
}

void ControlCommon::SetParentShowHint(bool parentShowHint)
{
    d_->hint.SetParentShowHint(parentShowHint);
}

TFont* ControlCommon::Font()
{
    return d_->appearance.Font();
}

bool ControlCommon::ParentFont() const
{
    return d_->appearance.ParentFont();
}

void ControlCommon::SetParentFont(bool parentFont)
{
    d_->appearance.SetParentFont(parentFont);
}

TColor ControlCommon::Color() const
{
    return d_->appearance.Color();
}

void ControlCommon::SetColor(TColor color)
{
    d_->appearance.SetColor(color);
}

bool ControlCommon::ParentColor() const
{
    return d_->appearance.ParentColor();
}

void ControlCommon::SetParentColor(bool parentColor)
{
    d_->appearance.SetParentColor(parentColor);
}

int ControlCommon::Tag() const
{
    return d_->tag;
}

void ControlCommon::SetTag(int tag)
{
    d_->tag = tag;
}

int ControlCommon::TabOrder() const
{
    return d_->tabOrder;
}

void ControlCommon::SetTabOrder(int tabOrder)
{
    // Only the number is kept, -1 until one is given; Qt's tab chain is not touched here.
    d_->tabOrder = tabOrder;
}

bool ControlCommon::TabStop() const
{
    return d_->tabStop;
}

void ControlCommon::SetTabStop(bool tabStop)
{
    d_->tabStop = tabStop;
    // The focus policy is derived from the tab stop, so it has to be worked out again at each
    // change.
    d_->applyFocusPolicy();
}

quint64 ControlCommon::CreationIndex() const
{
    return d_->creationIndex;
}

bool ControlCommon::CanFocus() const
{
    // Unlike Enabled() and Visible(), this counts the containers: one disabled or hidden parent is
    // enough to refuse. Visibility is measured up to the window, not including it, so a control
    // can take the focus before its window shows.
    return d_->traits.windowed && d_->control->isEnabled() &&
           d_->control->isVisibleTo(d_->control->window());
}

bool ControlCommon::Focused() const
{
    const QWidget* focus = QApplication::focusWidget();
    // Qt gives the focus to a control's proxy where it has one, so the proxy's focus counts as the
    // control's.
    return focus && (focus == d_->control || focus == d_->control->focusProxy());
}

void ControlCommon::SetFocus()
{
    if (!CanFocus())
        return;
    d_->control->setFocus(Qt::OtherFocusReason);
}

TMethod ControlCommon::OnClick() const
{
    return d_->events.OnClick();
}

void ControlCommon::SetOnClick(const TMethod& handler)
{
    d_->events.SetOnClick(handler);
}

TMethod ControlCommon::OnEnter() const
{
    return d_->events.OnEnter();
}

void ControlCommon::SetOnEnter(const TMethod& handler)
{
    d_->events.SetOnEnter(handler);
}

TMethod ControlCommon::OnExit() const
{
    return d_->events.OnExit();
}

void ControlCommon::SetOnExit(const TMethod& handler)
{
    d_->events.SetOnExit(handler);
}

TMethod ControlCommon::OnKeyPress() const
{
    return d_->events.OnKeyPress();
}

void ControlCommon::SetOnKeyPress(const TMethod& handler)
{
    d_->events.SetOnKeyPress(handler);
}

void ControlCommon::SetKeyPressHandler(KeyPressHandler handler)
{
    // The handler runs in place of OnKeyPress, not before it; an empty one brings OnKeyPress back.
    d_->events.SetKeyPressHandler(std::move(handler));
}

void ControlCommon::KeyPress(char& key)
{
    // The caller finds in `key` what the handler left, 0 when it refused the character; nothing is
    // delivered to the control.
    d_->events.KeyPress(key);
}

void ControlCommon::Click()
{
    d_->events.Click();
}

void ControlCommon::TypeCharacter(char key)
{
    // If the handler turns 'a' into 'A', the control receives 'A'. The bridge lets that delivered
    // key press through without running the handler a second time.
    d_->events.TypeCharacter(key);
}

// Returning true stops the event before the control sees it; false lets the control handle it as
// usual.
bool ControlCommon::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != d_->control)
        return false;
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::ParentChange:
        // Qt sends FontChange also when an inherited font changes, so a change in a parent reaches
        // each following control this way. One with its own font ignores the call.
        d_->appearance.ParentFontChanged();
        return false;
    case QEvent::ToolTip:
        return d_->hint.HoldsBackToolTip();
    default:
        return d_->events.Filter(event);
    }
}

void ControlCommon::Private::applyFocusPolicy()
{
    // A control that isn't windowed never takes the focus, whatever its tab stop says. A windowed
    // one takes it by Tab and click when it is a tab stop, otherwise as its traits say.
    if (!traits.windowed)
        control->setFocusPolicy(Qt::NoFocus);
    else
        control->setFocusPolicy(tabStop ? Qt::StrongFocus : traits.untabbedFocus);
}

} // namespace vcl
