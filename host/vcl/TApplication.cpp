/*
 * Keeps the one application object and, through it, the life of the forms. CreateApplication makes
 * the object and publishes it as the toolkit's services. A form is then constructed, given its
 * definitions, listed, registered as a global root and shown, in that order. Three paths free
 * forms in bulk: a package unloading, the end of the QApplication and the object's own destructor;
 * each works on the copy that Forms() returns, because FreeForm changes the list. The rest is
 * shared state that forms use: cursor, title, presenter, remembered choices and MDI area.
 */
#include "vcl/TApplication.h"

#include "rtl/Exception.h"
#include "rtl/PackageLoader.h"
#include "vcl/AccessiblePopups.h"
#include "vcl/ClassRegistry.h"
#include "vcl/Components.h"
#include "vcl/MdiActivationTracker.h"
#include "vcl/MdiPlacement.h"
#include "vcl/MessageBoxPresenter.h"
#include "vcl/TForm.h"

#include <QApplication>
#include <QCursor>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace vcl {

namespace {

std::unique_ptr<TApplication>& instance()
{
    // Made on first use, after the package loader, so it goes before the loader at exit.
    static std::unique_ptr<TApplication> application;
    return application;
}

Qt::CursorShape shapeOf(TCursor cursor)
{
    switch (cursor) {
    case crHourGlass:
        return Qt::WaitCursor;
    case crIBeam:
        return Qt::IBeamCursor;
    case crHandPoint:
        return Qt::PointingHandCursor;
    default:
        return Qt::ArrowCursor;
    }
}

// False with no application object at all, as well as with a plain QCoreApplication; override
// cursors need the GUI one.
bool hasGuiApplication()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// True when a class of the form, its own or a base class, lives in the package.
bool formNeedsPackage(const TForm& form, const rtl::PackageModule& package)
{
    // Base classes count too: a form whose own class is in package A but whose base is in B must
    // go when B unloads.
    for (const QMetaObject* level = form.metaObject(); level; level = level->superClass()) {
        if (package.contains(level))
            return true;
    }
    return false;
}

} // namespace

TApplication* Application()
{
    return instance().get();
}

void CreateApplication()
{
    if (instance())
        return;
    instance() = std::make_unique<TApplication>();
    SetServices(instance().get());
}

void DestroyApplication()
{
    // Cleared before the object dies, so the services pointer never dangles; services that someone
    // else has set stay in place.
    if (Services() == instance().get())
        SetServices(nullptr);
    instance().reset();
}

TApplication::TApplication(rtl::PackageLoader& loader)
    : presenter_(std::make_unique<MessageBoxPresenter>()), loader_(loader)
{
    unloadListener_ = loader_.addUnloadListener(
        [this](const rtl::PackageModule& package) { freeFormsOf(package); });
    // Windows must go while the widget system still stands; a process that ends with _vcl
    // loaded frees them as its QApplication goes.
    qAddPostRoutine(&TApplication::releaseWindowsAtExit);
    InstallAccessiblePopups();
}

TApplication::~TApplication()
{
    // A routine left registered would still be called at exit, when this object no longer exists.
    qRemovePostRoutine(&TApplication::releaseWindowsAtExit);
    RemoveAccessiblePopups();
    // The listener captures this, so it must not outlive the object.
    loader_.removeUnloadListener(unloadListener_);
    releaseWindows();
    SetCursor(crDefault);
}

TForm* TApplication::CreateForm(const QMetaObject& formClass)
{
    requireClass(formClass, TForm::staticMetaObject);
    return adopt(ConstructForm(formClass));
}

std::unique_ptr<TForm> TApplication::ConstructForm(const QMetaObject& formClass) const
{
    QObject* made = nullptr;
    // The lookup goes by short name, which two classes may share, so the meta-object must match as
    // well. Otherwise newInstance is tried, which gives null without an invokable constructor that
    // takes no argument.
    if (const ClassEntry* entry = formClasses_->Find(ShortClassName(&formClass));
        entry && entry->metaObject == &formClass)
        made = entry->create(nullptr, nullptr);
    else
        made = formClass.newInstance();
    if (!made)
        throw rtl::Exception(
            QStringLiteral("A classe \"%1\" não pode ser criada: não está registrada nem tem um "
                           "construtor invocável sem argumentos.")
                .arg(QString::fromLatin1(ShortClassName(&formClass))));
    // The cast is unchecked: callers run requireClass first.
    return std::unique_ptr<TForm>(static_cast<TForm*>(made));
}

void TApplication::requireClass(const QMetaObject& formClass, const QMetaObject& required)
{
    if (!formClass.inherits(&required))
        throw rtl::Exception(QStringLiteral("A classe \"%1\" não é um formulário do tipo \"%2\".")
                                 .arg(QString::fromLatin1(ShortClassName(&formClass)),
                                      QString::fromLatin1(ShortClassName(&required))));
}

TForm* TApplication::adopt(std::unique_ptr<TForm> form)
{
    // The unique_ptr still owns the form here, so a failure in Construct destroys it before it is
    // listed or registered.
    form->Construct(*formClasses_);
    TForm* adopted = form.release();
    forms_.append(adopted);
    RegisterGlobalRoot(adopted);
    adopted->ShowIfVisible();
    return adopted;
}

QList<TForm*> TApplication::Forms() const
{
    QList<TForm*> forms;
    // Entries are QPointers, which turn null when a form is destroyed by other means than
    // FreeForm; those are skipped.
    for (const auto& form : forms_) {
        if (form)
            forms.append(form);
    }
    return forms;
}

void TApplication::FreeForm(TForm* form)
{
    if (!form)
        return;
    // Leaves the list and the global roots before the delete, so code run by the destruction no
    // longer finds the form there.
    forms_.removeAll(form);
    UnregisterGlobalRoot(form);
    delete form->Window();
}

void TApplication::freeFormsOf(const rtl::PackageModule& package)
{
    for (TForm* form : Forms()) {
        if (formNeedsPackage(*form, package))
            FreeForm(form);
    }
}

void TApplication::releaseWindows()
{
    for (TForm* form : Forms())
        FreeForm(form);
    // Goes after the forms, whose windows may stand inside this frame. A second call finds nothing
    // left to free, so running at exit and again in the destructor does no harm.
    ownFrame_.reset();
}

void TApplication::releaseWindowsAtExit()
{
    if (TApplication* application = Application())
        application->releaseWindows();
}

void TApplication::SetCursor(TCursor cursor)
{
    if (cursor == cursor_)
        return;
    // Recorded even without a GUI, so Cursor() still reads back what was set.
    cursor_ = cursor;
    if (!hasGuiApplication())
        return;
    // Qt stacks override cursors. Removing ours before setting the next keeps at most one on the
    // stack: crHourGlass then crHandPoint is one restore and one set, and a later crDefault only
    // restores.
    if (cursorOverridden_) {
        QApplication::restoreOverrideCursor();
        cursorOverridden_ = false;
    }
    if (cursor != crDefault) {
        QApplication::setOverrideCursor(QCursor(shapeOf(cursor)));
        cursorOverridden_ = true;
    }
}

rtl::AnsiString TApplication::Title() const
{
    if (!title_.isEmpty())
        return title_;
    return rtl::AnsiString::fromUnicode(QCoreApplication::applicationName());
}

void TApplication::HandleException(std::exception_ptr failure) noexcept
{
    QString text;
    try {
        // Rethrown only to sort it by type, so failure must hold an exception. The silent abort is
        // caught ahead of the general handlers and ends here without a message.
        std::rethrow_exception(failure);
    } catch (const rtl::EAbort&) {
        return;
    } catch (const rtl::Exception& exception) {
        text = exception.message();
    } catch (const std::exception& exception) {
        text = QString::fromLocal8Bit(exception.what());
    } catch (...) {
        text = QStringLiteral("Erro desconhecido.");
    }
    // The function is noexcept, so an exception escaping the presenter would end the process; the
    // text goes to the log instead.
    try {
        presenter_->show(MessagePresenter::Kind::Error, Title().toUnicode(), text);
    } catch (...) {
        qWarning("vcl: the message presenter failed while showing: %s", qUtf8Printable(text));
    }
}

void TApplication::SetExportFolder(const QString& folder)
{
    if (folder == exportFolder_)
        return;
    // Stored before the signal, so a slot that reads ExportFolder() gets the new value, and one
    // that sets the same folder again stops at the check above.
    exportFolder_ = folder;
    emit ExportFolderChosen(folder);
}

void TApplication::SetPreviewZoom(const QString& zoom)
{
    if (zoom == previewZoom_)
        return;
    previewZoom_ = zoom;
    emit PreviewZoomChosen(zoom);
}

std::unique_ptr<MessagePresenter>
TApplication::SetPresenter(std::unique_ptr<MessagePresenter> presenter)
{
    // After the swap the parameter holds the old presenter, which passes to the caller. The new
    // one must not be null, since Presenter() and HandleException dereference it.
    std::swap(presenter_, presenter);
    return presenter;
}

void TApplication::SetMdiArea(QMdiArea* area)
{
    if (area == mdiArea_)
        return;
    mdiArea_ = area;
    activation_ = area ? new MdiActivationTracker(area) : nullptr;
    // An area given a second time, say A, then B, then A again, keeps the placement it already
    // has.
    if (area && !area->findChild<MdiPlacement*>(QString(), Qt::FindDirectChildrenOnly))
        new MdiPlacement(*area); // owned by the area
}

QMdiArea* TApplication::MdiArea()
{
    // Also true after a host's area has been destroyed, since the QPointer clears itself. The
    // frame made here goes through SetMdiArea to get the same tracker and placement as a host's.
    if (!mdiArea_) {
        ownFrame_ = std::make_unique<QMdiArea>();
        ownFrame_->setWindowTitle(Title().toUnicode());
        ownFrame_->resize(1024, 768);
        ownFrame_->show();
        SetMdiArea(ownFrame_.get());
    }
    return mdiArea_;
}

void TApplication::ForgetActivation(const QWidget* window)
{
    if (activation_)
        activation_->Forget(qobject_cast<const QMdiSubWindow*>(window));
}

void TApplication::ProcessMessages()
{
    // Handlers run inside this call and may free forms, so callers must not assume that a form
    // they hold still exists afterwards.
    QCoreApplication::processEvents();
}

} // namespace vcl
