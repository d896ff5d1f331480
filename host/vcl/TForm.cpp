/*
 * Makes a Qt widget act as a form whose geometry and visibility are kept in Private and pushed to
 * Qt by applyGeometry, applyClientSize, showWindow and hideWindow. Construct reads the definitions
 * and runs OnCreate while showing is held back; ShowIfVisible then acts on the recorded
 * visibility. An fsMDIChild form is moved into a QMdiSubWindow on its first show, and from then on
 * that window is what gets placed and hidden. Size changes of a visible form flow back through
 * event(), and a close request runs from closeEvent through Close and OnClose to perform.
 */
#include "vcl/TForm.h"

#include "vcl/AccessibleNames.h"
#include "vcl/ApplicationServices.h"
#include "vcl/ClassRegistry.h"
#include "vcl/Components.h"
#include "vcl/ControlCommon.h"
#include "vcl/EventGuard.h"
#include "vcl/FormReader.h"
#include "vcl/TabOrder.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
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
    traits.form = true;
    return traits;
}

bool isFixedBorder(TFormBorderStyle borderStyle)
{
    return borderStyle != bsSizeable && borderStyle != bsSizeToolWin;
}

// A fixed window offers no maximise button: it could not grow.
Qt::WindowFlags mdiChildFlags(TFormBorderStyle borderStyle)
{
    // Tested first because bsNone also counts as a fixed border and would otherwise get a title
    // bar.
    if (borderStyle == bsNone)
        return Qt::SubWindow | Qt::FramelessWindowHint;
    if (isFixedBorder(borderStyle))
        return Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
               Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
    // Without explicit hints QMdiSubWindow supplies its standard title bar and buttons, maximise
    // included.
    return Qt::SubWindow;
}

// Drops one leading T only: a short class name "TEntry" gives "Entry".
QString defaultName(const QMetaObject* metaObject)
{
    QString name = QString::fromLatin1(ShortClassName(metaObject));
    if (name.startsWith(QLatin1Char('T')))
        name.remove(0, 1);
    return name;
}

// The control of the chain that holds the focus widget, as its index; -1 when none does.
qsizetype indexOfFocus(const QList<QWidget*>& chain, const QWidget* focus)
{
    // Walks up from the focus widget, so an inner widget of a composite control counts as that
    // control.
    for (const QWidget* widget = focus; widget; widget = widget->parentWidget()) {
        const qsizetype index = chain.indexOf(widget);
        if (index >= 0)
            return index;
    }
    return -1;
}

} // namespace

struct TForm::Private {
    Private(TForm* form) : q(form), common(form, formTraits()) {}

    void placeInMdiArea();
    void applyGeometry();
    void applyClientSize();
    void showWindow();
    void hideWindow();
    void focusFirstControl();
    TCloseAction defaultCloseAction() const;
    void perform(TCloseAction action);
    QSize frameExtent() const;

    TForm* const q;
    ControlCommon common;
    TFormStyle formStyle = fsNormal;
    TFormBorderStyle borderStyle = bsSizeable;
    QPoint position;
    // The form's own area without the frame; authoritative while the form is hidden, and updated
    // from Resize events while it is visible.
    QSize clientSize{320, 240};
    // The wanted visibility, which can be true before any window is shown.
    bool visible = false;
    bool constructing = false;
    bool shownOnce = false;
    int pixelsPerInch = 96;
    int textHeight = 13;
    // Null until an fsMDIChild form is first shown; the QPointer also turns null if the window is
    // destroyed.
    QPointer<QMdiSubWindow> subWindow;
    QPointer<QWidget> activeControl;
    TMethod onCreate;
    TMethod onActivate;
    TMethod onClose;
};

TForm::TForm(QWidget* parent) : QWidget(parent), d_(std::make_unique<Private>(this))
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(d_->clientSize);
}

// Defaulted here because unique_ptr needs the complete Private to delete it.
TForm::~TForm() = default;

rtl::AnsiString TForm::Caption() const
{
    return rtl::AnsiString::fromUnicode(windowTitle());
}

void TForm::SetCaption(const rtl::AnsiString& caption)
{
    setWindowTitle(caption.toUnicode());
}

TFormStyle TForm::FormStyle() const
{
    return d_->formStyle;
}

void TForm::SetFormStyle(TFormStyle formStyle)
{
    // Takes effect at the next showWindow, and in the default action of the next Close.
    d_->formStyle = formStyle;
}

TFormBorderStyle TForm::BorderStyle() const
{
    return d_->borderStyle;
}

void TForm::SetBorderStyle(TFormBorderStyle borderStyle)
{
    d_->borderStyle = borderStyle;
    d_->applyClientSize();
}

int TForm::Left() const
{
    return d_->subWindow ? d_->subWindow->x() : d_->position.x();
}

void TForm::SetLeft(int left)
{
    d_->position.setX(left);
    d_->applyGeometry();
}

int TForm::Top() const
{
    return d_->subWindow ? d_->subWindow->y() : d_->position.y();
}

void TForm::SetTop(int top)
{
    d_->position.setY(top);
    d_->applyGeometry();
}

int TForm::Width() const
{
    return d_->clientSize.width() + d_->frameExtent().width();
}

void TForm::SetWidth(int width)
{
    // With a frame 8 pixels wide, a width of 400 leaves 392 for the client area.
    SetClientWidth(width - d_->frameExtent().width());
}

int TForm::Height() const
{
    return d_->clientSize.height() + d_->frameExtent().height();
}

void TForm::SetHeight(int height)
{
    SetClientHeight(height - d_->frameExtent().height());
}

int TForm::ClientWidth() const
{
    return d_->clientSize.width();
}

void TForm::SetClientWidth(int width)
{
    d_->clientSize.setWidth(width);
    d_->applyClientSize();
}

int TForm::ClientHeight() const
{
    return d_->clientSize.height();
}

void TForm::SetClientHeight(int height)
{
    d_->clientSize.setHeight(height);
    d_->applyClientSize();
}

bool TForm::Visible() const
{
    return d_->visible;
}

void TForm::SetVisible(bool visible)
{
    d_->visible = visible;
    // The wish stays recorded for ShowIfVisible. Showing now would use up the first-show focus
    // step before the form's controls are all there.
    if (d_->constructing || IsLoading(this))
        return;
    if (visible)
        d_->showWindow();
    else
        d_->hideWindow();
}

TColor TForm::Color() const
{
    return d_->common.Color();
}

void TForm::SetColor(TColor color)
{
    d_->common.SetColor(color);
}

TFont* TForm::Font()
{
    return d_->common.Font();
}

rtl::AnsiString TForm::Hint() const
{
    return d_->common.Hint();
}

void TForm::SetHint(const rtl::AnsiString& hint)
{
    d_->common.SetHint(hint);
}

bool TForm::ShowHint() const
{
    return d_->common.ShowHint();
}

void TForm::SetShowHint(bool showHint)
{
    d_->common.SetShowHint(showHint);
}

int TForm::PixelsPerInch() const
{
    return d_->pixelsPerInch;
}

void TForm::SetPixelsPerInch(int pixelsPerInch)
{
    d_->pixelsPerInch = pixelsPerInch;
}

int TForm::TextHeight() const
{
    return d_->textHeight;
}

void TForm::SetTextHeight(int textHeight)
{
    d_->textHeight = textHeight;
}

int TForm::Tag() const
{
    return d_->common.Tag();
}

void TForm::SetTag(int tag)
{
    d_->common.SetTag(tag);
}

QWidget* TForm::ActiveControl() const
{
    return d_->activeControl;
}

void TForm::SetActiveControl(QWidget* control)
{
    d_->activeControl = control;
}

TMethod TForm::OnCreate() const
{
    return d_->onCreate;
}

void TForm::SetOnCreate(const TMethod& handler)
{
    d_->onCreate = handler;
}

TMethod TForm::OnActivate() const
{
    return d_->onActivate;
}

void TForm::SetOnActivate(const TMethod& handler)
{
    d_->onActivate = handler;
}

TMethod TForm::OnClose() const
{
    return d_->onClose;
}

void TForm::SetOnClose(const TMethod& handler)
{
    d_->onClose = handler;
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
    TCloseAction action = d_->defaultCloseAction();
    // Invoke takes the address of its arguments, so the sender has to be a local variable of
    // exactly the handler's parameter type. OnClose writes its choice into action the same way; a
    // failure there skips perform.
    QObject* sender = this;
    Invoke(d_->onClose, sender, action);
    d_->perform(action);
}

void TForm::Construct(const ClassRegistry& classes)
{
    // Restores the flag even when a definition or OnCreate raises.
    const QScopedValueRollback constructing(d_->constructing, true);
    if (objectName().isEmpty())
        setObjectName(defaultName(metaObject()));
    ReadComponentDefinitions(this, classes);
    NameForAssistiveTechnology(*this);
    QObject* sender = this;
    // Must follow the reading of the definitions, since they bind OnCreate.
    Invoke(d_->onCreate, sender);
}

void TForm::ShowIfVisible()
{
    if (d_->visible)
        d_->showWindow();
}

void TForm::DoActivate()
{
    QObject* sender = this;
    Invoke(d_->onActivate, sender);
}

QWidget* TForm::Window() const
{
    if (d_->subWindow)
        return d_->subWindow;
    return const_cast<TForm*>(this);
}

QMdiSubWindow* TForm::MdiChildWindow() const
{
    return d_->subWindow;
}

ControlCommon& TForm::Common()
{
    return d_->common;
}

QSize TForm::sizeHint() const
{
    // applyClientSize depends on this: QMdiSubWindow adds its frame to the hint of the widget it
    // holds.
    return d_->clientSize;
}

// Moves the focus along TabChain instead of Qt's own order and wraps at both ends, so Tab does not
// leave a form that has tabbable controls.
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
    // Close passes a failure in OnClose to its caller, which here would be Qt's event dispatch. An
    // MDI child arrives here too, as QMdiSubWindow closes the widget it holds and stays open when
    // that is refused.
    RunGuarded([this] { Close(); });
}

bool TForm::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowActivate:
        // A form inside an MDI window also receives this event when the surrounding top-level
        // window is activated, which is not its own activation.
        if (isWindow())
            RunGuarded([this] { DoActivate(); });
        break;
    case QEvent::Move:
        // Inside an MDI window pos() is relative to that window and says nothing about the form's
        // place.
        if (isWindow())
            d_->position = pos();
        break;
    case QEvent::Resize:
        // Sizes that Qt gives a hidden form, such as while it is put into an MDI window, must not
        // replace the wanted one.
        if (isVisible())
            d_->clientSize = size();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void TForm::Private::placeInMdiArea()
{
    QMdiArea* area = Services()->MdiArea();
    auto* window = new QMdiSubWindow;
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setWidget(q);
    area->addSubWindow(window);
    // Set before applyGeometry, which sizes and moves the MDI window only through this pointer.
    subWindow = window;
    // The MDI window must not remain as an empty frame when the form is destroyed first.
    QObject::connect(q, &QObject::destroyed, window, &QObject::deleteLater);
    applyGeometry();
}

void TForm::Private::applyGeometry()
{
    applyClientSize();
    if (subWindow)
        subWindow->move(position);
    else if (q->isWindow())
        q->move(position);
}

void TForm::Private::applyClientSize()
{
    const bool fixed = isFixedBorder(borderStyle);
    if (fixed) {
        q->setFixedSize(clientSize);
    } else {
        // An earlier setFixedSize left minimum and maximum equal; both are released or resize
        // would be clamped to the old size.
        q->setMinimumSize(0, 0);
        q->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        q->resize(clientSize);
    }
    if (!subWindow)
        return;
    subWindow->setWindowFlags(mdiChildFlags(borderStyle));
    subWindow->setMinimumSize(0, 0);
    subWindow->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // Asked after the flags are set, since they decide the frame. A 320x240 client with a frame of
    // 8x30 gives 328x270.
    const QSize outer = subWindow->sizeHint();
    if (fixed)
        subWindow->setFixedSize(outer);
    else
        subWindow->resize(outer);
}

void TForm::Private::showWindow()
{
    // In its MDI child window first: taking the form into it would clear the focus set before.
    if (formStyle == fsMDIChild && !subWindow)
        placeInMdiArea();
    // Only on the first show, so a form hidden and shown again keeps the focus where it was.
    if (!shownOnce)
        focusFirstControl();
    if (formStyle == fsMDIChild) {
        q->QWidget::show();
        subWindow->show();
        subWindow->raise();
        if (QMdiArea* area = subWindow->mdiArea())
            area->setActiveSubWindow(subWindow);
    } else {
        // Before show, so the window appears in its place and not somewhere else first.
        applyGeometry();
        q->QWidget::show();
        q->raise();
        q->activateWindow();
    }
    shownOnce = true;
}

void TForm::Private::hideWindow()
{
    if (!subWindow) {
        q->QWidget::hide();
        return;
    }
    QMdiArea* area = subWindow->mdiArea();
    // Read before hiding, which can change the active child. True only when area is not null, so
    // the block below may use it.
    const bool wasActive = area && area->activeSubWindow() == subWindow;
    if (ApplicationServices* services = Services())
        services->ForgetActivation(subWindow);
    subWindow->hide();
    if (wasActive) {
        // The frame then activates the child that comes next, as the platform's frame does.
        area->setActiveSubWindow(nullptr);
        area->activateNextSubWindow();
    }
}

// ActiveControl, or the first control in tab order, holds the focus when the window first shows;
// set while the window is still hidden, so no control loses a focus it never had.
void TForm::Private::focusFirstControl()
{
    // An ActiveControl that was destroyed, lies outside this form or is not in the chain gives way
    // to the first control.
    const QList<QWidget*> chain = TabChain(q);
    if (activeControl && q->isAncestorOf(activeControl) && chain.contains(activeControl.data()))
        activeControl->setFocus(Qt::OtherFocusReason);
    else if (!chain.isEmpty())
        chain.first()->setFocus(Qt::TabFocusReason);
}

TCloseAction TForm::Private::defaultCloseAction() const
{
    return formStyle == fsMDIChild ? caMinimize : caHide;
}

void TForm::Private::perform(TCloseAction action)
{
    switch (action) {
    case caNone:
        return;
    case caHide:
        // Goes through SetVisible, so the recorded visibility follows; minimising leaves it as it
        // was.
        q->Hide();
        return;
    case caMinimize:
        if (subWindow)
            subWindow->showMinimized();
        else
            q->showMinimized();
        return;
    case caFree:
        q->Hide();
        // Deferred because the form's own closeEvent or OnClose may still be on the stack. For an
        // MDI child this deletes the window, which takes the form along as its child.
        q->Window()->deleteLater();
        return;
    }
}

QSize TForm::Private::frameExtent() const
{
    if (subWindow)
        return subWindow->size() - q->size();
    // Qt knows the frame of a top-level window only once it is shown; until then the extent counts
    // as zero.
    if (q->isWindow() && q->isVisible())
        return q->frameGeometry().size() - q->size();
    return {0, 0};
}

TForm* GetParentForm(const QWidget* control)
{
    // Starts at the control itself, so a form yields itself, and the nearest form wins over outer
    // ones.
    for (const QWidget* widget = control; widget; widget = widget->parentWidget()) {
        if (auto* form = qobject_cast<const TForm*>(widget))
            return const_cast<TForm*>(form);
    }
    return nullptr;
}

} // namespace vcl
