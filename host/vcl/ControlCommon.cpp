/*
 * Ties the shared parts of a control to its QWidget: it sets the focus policy, answers for the
 * enabled, visible and focus state from Qt's own flags, and routes the widget's events. An event
 * filter on the control sends font and parent changes to the appearance, tool tips to the hint and
 * the rest to the event bridge. Being a direct QObject child of the control is what lets Of() find
 * this object from a plain QWidget.
 */
#include "vcl/ControlCommon.h"

#include <QApplication>
#include <QWidget>

#include <atomic>

namespace vcl {

namespace {
// Counts up from 1 for the whole process, so no two controls share an index; the atomic counter
// keeps that true across threads.
quint64 nextCreationIndex()
{
    static std::atomic<quint64> counter{0};
    return ++counter;
}
} // namespace

ControlCommon::ControlCommon(QWidget* control, const ControlTraits& traits)
    : QObject(control), control_(control), traits_(traits), geometry_(control), hint_(control),
      appearance_(control, traits), events_(control, traits), tabStop_(traits.tabStop),
      creationIndex_(nextCreationIndex())
{
    applyFocusPolicy();
    control_->installEventFilter(this);
}

ControlCommon* ControlCommon::Of(const QWidget* widget)
{
    if (!widget)
        return nullptr;
    // Only direct children are searched: a deeper search would find the common part of a control
    // nested inside a widget that is none itself.
    return widget->findChild<ControlCommon*>(QString(), Qt::FindDirectChildrenOnly);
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

void ControlCommon::SetTabStop(bool tabStop)
{
    // Stored first, because applyFocusPolicy() reads it.
    tabStop_ = tabStop;
    applyFocusPolicy();
}

bool ControlCommon::CanFocus() const
{
    // isEnabled() also takes disabled ancestors into account, unlike Enabled(). isVisibleTo() the
    // window ignores whether the window itself is shown, so a control on a form not yet on screen
    // can still pass.
    return traits_.windowed && control_->isEnabled() && control_->isVisibleTo(control_->window());
}

bool ControlCommon::Focused() const
{
    const QWidget* focus = QApplication::focusWidget();
    // A control that hands its focus to an inner widget through a focus proxy counts as focused
    // while that widget has it.
    return focus && (focus == control_ || focus == control_->focusProxy());
}

void ControlCommon::SetFocus()
{
    if (!CanFocus())
        return;
    control_->setFocus(Qt::OtherFocusReason);
}

bool ControlCommon::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != control_)
        return false;
    switch (event->type()) {
    // A new parent can bring another font just as a font change does. The event is passed on,
    // since Qt's widget has to handle it too.
    case QEvent::FontChange:
    case QEvent::ParentChange:
        appearance_.ParentFontChanged();
        return false;
    case QEvent::ToolTip:
        // True swallows the event, so the tool tip never opens.
        return hint_.HoldsBackToolTip();
    default:
        return events_.Filter(event);
    }
}

void ControlCommon::applyFocusPolicy()
{
    // A graphic control gets no focus whatever its TabStop says. With TabStop on, a windowed
    // control takes the focus by Tab and by click; with it off, the traits decide, by default
    // click only.
    if (!traits_.windowed)
        control_->setFocusPolicy(Qt::NoFocus);
    else
        control_->setFocusPolicy(tabStop_ ? Qt::StrongFocus : traits_.untabbedFocus);
}

} // namespace vcl
