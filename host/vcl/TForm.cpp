/*
 * Runs a form through its life as a window: Construct applies the definitions and runs OnCreate,
 * ShowIfVisible shows the result, and Close lets OnClose pick the action that perform carries out.
 * The wished place and size live in position_ and clientSize_, and outer sizes are worked out by
 * adding the frame. An fsMDIChild form moves into a QMdiSubWindow when it is first shown, and from
 * then on is placed, shown and hidden through subWindow_. Handlers started by Qt events run
 * guarded, whereas direct calls pass failures on.
 */
#include "vcl/TForm.h"

#include "vcl/AccessibleNames.h"
#include "vcl/ClassRegistry.h"
#include "vcl/Components.h"
#include "vcl/EventGuard.h"
#include "vcl/FormReader.h"
#include "vcl/TApplication.h"
#include "vcl/TabOrder.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScopedValueRollback>

namespace vcl {

namespace {

ControlTraits formTraits()
{
    ControlTraits traits;
    traits.windowed = false;
    traits.tabStop = false;
    traits.parentColor = false;
    traits.parentFont = false;
    traits.clicksItself = true;
    return traits;
}

bool isFixedBorder(TFormBorderStyle borderStyle)
{
    return borderStyle != bsSizeable && borderStyle != bsSizeToolWin;
}

// A fixed window offers no maximise button: it could not grow.
Qt::WindowFlags mdiChildFlags(TFormBorderStyle borderStyle)
{
    // Has to come first: isFixedBorder counts bsNone as fixed too and would give it a title bar.
    if (borderStyle == bsNone)
        return Qt::SubWindow | Qt::FramelessWindowHint;
    if (isFixedBorder(borderStyle))
        return Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
               Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
    // Given no hints, QMdiSubWindow uses its standard title bar with all the buttons.
    return Qt::SubWindow;
}

QString defaultName(const QMetaObject* metaObject)
{
    QString name = QString::fromLatin1(ShortClassName(metaObject));
    // A class TOrderForm gets the name OrderForm.
    if (name.startsWith(QLatin1Char('T')))
        name.remove(0, 1);
    return name;
}

// The control of the chain that holds the focus widget, as its index; -1 when none does.
qsizetype indexOfFocus(const QList<QWidget*>& chain, const QWidget* focus)
{
    // Climbs from the focus widget, so focus on an inner part of a control counts as focus on that
    // control.
    for (const QWidget* widget = focus; widget; widget = widget->parentWidget()) {
        const qsizetype index = chain.indexOf(widget);
        if (index >= 0)
            return index;
    }
    return -1;
}

} // namespace

TForm::TForm(QWidget* parent) : QWidget(parent), common_(this, formTraits()), clientSize_(320, 240)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(clientSize_);
}

TForm::~TForm() = default;

rtl::AnsiString TForm::Caption() const
{
    return rtl::AnsiString::fromUnicode(windowTitle());
}

void TForm::SetCaption(const rtl::AnsiString& caption)
{
    setWindowTitle(caption.toUnicode());
}

void TForm::SetFormStyle(TFormStyle formStyle)
{
    formStyle_ = formStyle;
}

void TForm::SetBorderStyle(TFormBorderStyle borderStyle)
{
    borderStyle_ = borderStyle;
    applyClientSize();
}

int TForm::Left() const
{
    // The user moves the MDI child window, not the form in it, so the place is read from there.
    return subWindow_ ? subWindow_->x() : position_.x();
}

void TForm::SetLeft(int left)
{
    position_.setX(left);
    applyGeometry();
}

int TForm::Top() const
{
    return subWindow_ ? subWindow_->y() : position_.y();
}

void TForm::SetTop(int top)
{
    position_.setY(top);
    applyGeometry();
}

int TForm::Width() const
{
    // Until there is a frame to measure the extent is zero, and Width equals ClientWidth.
    return clientSize_.width() + frameExtent().width();
}

void TForm::SetWidth(int width)
{
    // With a frame that adds 8 pixels, a width of 400 gives the form 392.
    SetClientWidth(width - frameExtent().width());
}

int TForm::Height() const
{
    return clientSize_.height() + frameExtent().height();
}

void TForm::SetHeight(int height)
{
    SetClientHeight(height - frameExtent().height());
}

void TForm::SetClientWidth(int width)
{
    clientSize_.setWidth(width);
    applyClientSize();
}

void TForm::SetClientHeight(int height)
{
    clientSize_.setHeight(height);
    applyClientSize();
}

void TForm::SetVisible(bool visible)
{
    visible_ = visible;
    // constructing_ also covers OnCreate, so a Show called there only sets visible_, which
    // ShowIfVisible acts on later.
    if (constructing_ || IsLoading(this))
        return;
    if (visible)
        showWindow();
    else
        hideWindow();
}

void TForm::Show()
{
    SetVisible(true);
}

void TForm::Hide()
{
    SetVisible(false);
}

void TForm::Close()
{
    TCloseAction action = defaultCloseAction();
    QObject* sender = this;
    // If the handler throws, perform is not reached and the window stays as it was.
    Invoke(onClose_, sender, action);
    perform(action);
}

void TForm::Construct(const ClassRegistry& classes)
{
    // Restored on every way out, including a failure in a definition or in OnCreate.
    const QScopedValueRollback constructing(constructing_, true);
    if (objectName().isEmpty())
        setObjectName(defaultName(metaObject()));
    ReadComponentDefinitions(this, classes);
    NameForAssistiveTechnology(*this);
    QObject* sender = this;
    Invoke(onCreate_, sender);
}

void TForm::ShowIfVisible()
{
    if (visible_)
        showWindow();
}

void TForm::DoActivate()
{
    QObject* sender = this;
    Invoke(onActivate_, sender);
}

QWidget* TForm::Window() const
{
    if (subWindow_)
        return subWindow_;
    return const_cast<TForm*>(this);
}

QSize TForm::sizeHint() const
{
    // QMdiSubWindow adds its frame to this hint, which is how applyClientSize gets the outer size.
    return clientSize_;
}

bool TForm::focusNextPrevChild(bool next)
{
    const QList<QWidget*> chain = TabChain(this);
    if (chain.isEmpty())
        return QWidget::focusNextPrevChild(next);
    const qsizetype count = chain.size();
    const qsizetype current = indexOfFocus(chain, focusWidget());
    qsizetype target = 0;
    if (current < 0)
        target = next ? 0 : count - 1;
    else
        target = (current + (next ? 1 : count - 1)) % count;
    chain.at(target)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void TForm::closeEvent(QCloseEvent* event)
{
    // What closing does is the form's own choice (OnClose), carried out by the form itself.
    event->ignore();
    RunGuarded([this] { Close(); });
}

bool TForm::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowActivate:
        // Qt hands this event on to child widgets, so without the test a form in an MDI child
        // window would answer each activation of the frame.
        if (isWindow())
            RunGuarded([this] { DoActivate(); });
        break;
    case QEvent::Move:
        // Inside an MDI child window pos() is only the offset within that window.
        if (isWindow())
            position_ = pos();
        break;
    case QEvent::Resize:
        // Resizes while hidden, such as those from being placed in another window, must not
        // replace the size asked for.
        if (isVisible())
            clientSize_ = size();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void TForm::placeInMdiArea()
{
    QMdiArea* area = Application()->MdiArea();
    auto* window = new QMdiSubWindow;
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setWidget(this);
    area->addSubWindow(window);
    subWindow_ = window;
    // A form deleted on its own takes its emptied MDI child window with it.
    connect(this, &QObject::destroyed, window, &QObject::deleteLater);
    applyGeometry();
}

void TForm::applyGeometry()
{
    applyClientSize();
    if (subWindow_)
        subWindow_->move(position_);
    else if (isWindow())
        move(position_);
}

void TForm::applyClientSize()
{
    const bool fixed = isFixedBorder(borderStyle_);
    if (fixed) {
        setFixedSize(clientSize_);
    } else {
        // A fixed border used before left minimum and maximum equal, and resize would be clamped
        // to them.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(clientSize_);
    }
    if (!subWindow_)
        return;
    subWindow_->setWindowFlags(mdiChildFlags(borderStyle_));
    subWindow_->setMinimumSize(0, 0);
    subWindow_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // Measured after the flags are set, because they decide the frame: 320 by 240 in a frame
    // adding 8 by 30 gives 328 by 270.
    const QSize outer = subWindow_->sizeHint();
    if (fixed)
        subWindow_->setFixedSize(outer);
    else
        subWindow_->resize(outer);
}

void TForm::showWindow()
{
    // In its MDI child window first: taking the form into it would clear the focus set before.
    if (formStyle_ == fsMDIChild && !subWindow_)
        placeInMdiArea();
    if (!shownOnce_)
        focusFirstControl();
    if (formStyle_ == fsMDIChild) {
        // Moving into the MDI child window hid the form, so it needs a show of its own.
        QWidget::show();
        subWindow_->show();
        subWindow_->raise();
        if (QMdiArea* area = subWindow_->mdiArea())
            area->setActiveSubWindow(subWindow_);
    } else {
        applyGeometry();
        QWidget::show();
        raise();
        activateWindow();
    }
    shownOnce_ = true;
}

void TForm::hideWindow()
{
    if (!subWindow_) {
        QWidget::hide();
        return;
    }
    QMdiArea* area = subWindow_->mdiArea();
    // Asked before hiding, which can itself change the active window.
    const bool wasActive = area && area->activeSubWindow() == subWindow_;
    if (TApplication* application = Application())
        application->ForgetActivation(subWindow_);
    subWindow_->hide();
    if (wasActive) {
        // The frame then activates the child that comes next, as the platform's frame does.
        area->setActiveSubWindow(nullptr);
        area->activateNextSubWindow();
    }
}

// ActiveControl, or the first control in tab order, holds the focus when the window first shows;
// set while the window is still hidden, so no control loses a focus it never had.
void TForm::focusFirstControl()
{
    const QList<QWidget*> chain = TabChain(this);
    // A deleted ActiveControl reads as null through its QPointer, and the first control in the
    // chain is used instead.
    if (activeControl_ && isAncestorOf(activeControl_) && chain.contains(activeControl_.data()))
        activeControl_->setFocus(Qt::OtherFocusReason);
    else if (!chain.isEmpty())
        chain.first()->setFocus(Qt::TabFocusReason);
}

TCloseAction TForm::defaultCloseAction() const
{
    return formStyle_ == fsMDIChild ? caMinimize : caHide;
}

void TForm::perform(TCloseAction action)
{
    switch (action) {
    case caNone:
        return;
    case caHide:
        // Goes through SetVisible, so visible_ becomes false as well; minimising leaves it as it
        // is.
        Hide();
        return;
    case caMinimize:
        if (subWindow_)
            subWindow_->showMinimized();
        else
            showMinimized();
        return;
    case caFree:
        Hide();
        // Deferred because Close may be running inside the form's own event or handler. Deleting
        // the MDI child window deletes the form, its child.
        Window()->deleteLater();
        return;
    }
}

QSize TForm::frameExtent() const
{
    if (subWindow_)
        return subWindow_->size() - size();
    // The frame's size is known only once the window is on screen.
    if (isWindow() && isVisible())
        return frameGeometry().size() - size();
    return {0, 0};
}

TForm* GetParentForm(const QWidget* control)
{
    for (const QWidget* widget = control; widget; widget = widget->parentWidget()) {
        // The search starts at the control itself, so a form yields itself; null yields null.
        if (auto* form = qobject_cast<const TForm*>(widget))
            return const_cast<TForm*>(form);
    }
    return nullptr;
}

} // namespace vcl
