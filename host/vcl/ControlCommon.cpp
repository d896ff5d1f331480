#include "vcl/ControlCommon.h"

#include "vcl/EventGuard.h"
#include "vcl/Graphics.h"
#include "vcl/KeyCharacter.h"
#include "vcl/TApplication.h"
#include "vcl/TForm.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QScopedValueRollback>
#include <QWidget>

#include <atomic>

namespace vcl {

namespace {
quint64 nextCreationIndex()
{
    static std::atomic<quint64> counter{0};
    return ++counter;
}

// The part of a hint before "|": the platform keeps a long hint after it for a status bar.
QString shortHint(const rtl::AnsiString& hint)
{
    const QString text = hint.toUnicode();
    return text.section(QLatin1Char('|'), 0, 0);
}

bool leavesTheForm(Qt::FocusReason reason)
{
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason ||
           reason == Qt::MenuBarFocusReason;
}
} // namespace

ControlCommon::ControlCommon(QWidget* control, const ControlTraits& traits)
    : QObject(control), control_(control), traits_(traits), parentFont_(traits.parentFont),
      color_(traits.color), parentColor_(traits.parentColor), tabStop_(traits.tabStop),
      creationIndex_(nextCreationIndex())
{
    connect(&font_, &TFont::Changed, this, [this] {
        if (following_)
            return;
        parentFont_ = false;
        applyFont();
    });
    if (parentFont_)
        followParentFont();
    else
        applyFont();
    applyFocusPolicy();
    control_->installEventFilter(this);
}

ControlCommon* ControlCommon::Of(const QWidget* widget)
{
    if (!widget)
        return nullptr;
    return widget->findChild<ControlCommon*>(QString(), Qt::FindDirectChildrenOnly);
}

int ControlCommon::Left() const
{
    return control_->x();
}

void ControlCommon::SetLeft(int left)
{
    control_->move(left, control_->y());
}

int ControlCommon::Top() const
{
    return control_->y();
}

void ControlCommon::SetTop(int top)
{
    control_->move(control_->x(), top);
}

int ControlCommon::Width() const
{
    return control_->width();
}

void ControlCommon::SetWidth(int width)
{
    control_->resize(width, control_->height());
}

int ControlCommon::Height() const
{
    return control_->height();
}

void ControlCommon::SetHeight(int height)
{
    control_->resize(control_->width(), height);
}

bool ControlCommon::Enabled() const
{
    // The control's own setting: a control inside a disabled container keeps it.
    return !control_->testAttribute(Qt::WA_ForceDisabled);
}

void ControlCommon::SetEnabled(bool enabled)
{
    control_->setEnabled(enabled);
}

bool ControlCommon::Visible() const
{
    // Qt counts a control as hidden until its window first shows; the platform, only once it
    // was made invisible.
    return !(control_->testAttribute(Qt::WA_WState_ExplicitShowHide) &&
             control_->testAttribute(Qt::WA_WState_Hidden));
}

void ControlCommon::SetVisible(bool visible)
{
    control_->setVisible(visible);
}

void ControlCommon::SetHint(const rtl::AnsiString& hint)
{
    hint_ = hint;
    control_->setToolTip(shortHint(hint));
}

bool ControlCommon::ShowHint() const
{
    if (!parentShowHint_)
        return showHint_;
    const ControlCommon* parent = Of(control_->parentWidget());
    return parent ? parent->ShowHint() : showHint_;
}

void ControlCommon::SetShowHint(bool showHint)
{
    showHint_ = showHint;
    parentShowHint_ = false;
}

void ControlCommon::SetParentShowHint(bool parentShowHint)
{
    if (parentShowHint_ && !parentShowHint)
        showHint_ = ShowHint();
    parentShowHint_ = parentShowHint;
}

void ControlCommon::SetParentFont(bool parentFont)
{
    if (parentFont == parentFont_)
        return;
    parentFont_ = parentFont;
    if (parentFont_) {
        control_->setFont(QFont());
        followParentFont();
        applyPalette();
    } else {
        applyFont();
    }
}

TColor ControlCommon::Color() const
{
    if (parentColor_) {
        if (const ControlCommon* parent = Of(control_->parentWidget()))
            return parent->Color();
    }
    return color_;
}

void ControlCommon::SetColor(TColor color)
{
    color_ = color;
    colorSet_ = true;
    parentColor_ = false;
    applyPalette();
}

void ControlCommon::SetParentColor(bool parentColor)
{
    parentColor_ = parentColor;
    applyPalette();
}

void ControlCommon::SetTabStop(bool tabStop)
{
    tabStop_ = tabStop;
    applyFocusPolicy();
}

bool ControlCommon::CanFocus() const
{
    return traits_.windowed && control_->isEnabled() && control_->isVisibleTo(control_->window());
}

bool ControlCommon::Focused() const
{
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == control_ || focus == control_->focusProxy());
}

void ControlCommon::SetFocus()
{
    if (!CanFocus())
        return;
    control_->setFocus(Qt::OtherFocusReason);
}

void ControlCommon::Click()
{
    raise(onClick_);
}

void ControlCommon::KeyPress(char& key)
{
    if (keyPress_) {
        keyPress_(key);
        return;
    }
    QObject* sender = control_;
    Invoke(onKeyPress_, sender, key);
}

void ControlCommon::TypeCharacter(char key)
{
    KeyPress(key);
    if (key != 0)
        deliver(key);
}

bool ControlCommon::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != control_)
        return false;
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::ParentChange:
        if (parentFont_)
            followParentFont();
        return false;
    case QEvent::ToolTip:
        return !ShowHint() || (Application() && !Application()->ShowHint());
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

void ControlCommon::followParentFont()
{
    const QScopedValueRollback following(following_, true);
    font_.Follow(control_->font());
}

void ControlCommon::applyFont()
{
    control_->setFont(font_.ToQFont());
    applyPalette();
}

void ControlCommon::applyPalette()
{
    QPalette palette; // no role set: each role follows the parent's
    if (colorSet_ && !parentColor_)
        palette.setColor(control_->backgroundRole(), ToQColor(color_));
    if (!parentFont_ && font_.Color() != clWindowText) {
        const QColor text = ToQColor(font_.Color());
        for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
            palette.setColor(QPalette::Active, role, text);
            palette.setColor(QPalette::Inactive, role, text);
        }
    }
    control_->setPalette(palette);
    control_->setAutoFillBackground(colorSet_ && !parentColor_);
}

void ControlCommon::applyFocusPolicy()
{
    if (!traits_.windowed)
        control_->setFocusPolicy(Qt::NoFocus);
    else
        control_->setFocusPolicy(tabStop_ ? Qt::StrongFocus : traits_.untabbedFocus);
}

bool ControlCommon::filterKeyPress(QKeyEvent* event)
{
    if (replaying_ || !traits_.windowed || !control_->isEnabled() ||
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

void ControlCommon::filterMouse(QMouseEvent* event)
{
    if (traits_.clicksItself || !control_->isEnabled() || event->button() != Qt::LeftButton)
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
bool ControlCommon::focusMovesWithinForm(const QFocusEvent* event) const
{
    if (!traits_.windowed || leavesTheForm(event->reason()))
        return false;
    if (event->type() == QEvent::FocusIn)
        return true;
    const QWidget* next = QApplication::focusWidget();
    if (!next)
        return true;
    if (control_->isAncestorOf(next))
        return false;
    return GetParentForm(next) == GetParentForm(control_);
}

void ControlCommon::deliver(char key)
{
    const auto press = KeyPressFor(key);
    const QScopedValueRollback replaying(replaying_, true);
    QCoreApplication::sendEvent(control_, press.get());
}

void ControlCommon::raise(const TMethod& handler)
{
    QObject* sender = control_;
    Invoke(handler, sender);
}

} // namespace vcl
