#pragma once

#include "rtl/AnsiString.h"
#include "rtl/PackageLoader.h"
#include "vcl/ApplicationServices.h"
#include "vcl/ClassRegistry.h"
#include "vcl/MessagePresenter.h"
#include "vcl/TForm.h"
#include "vcl/Types.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>

class QMdiArea;

namespace vcl {

class MdiActivationTracker;

// The application: the form factory and owner of the forms, the application-wide mouse cursor,
// the error handler at the edge of every input event, and the MDI frame's area that the MDI
// child forms open in. One exists while _vcl is loaded (Application()); it is the toolkit's
// ApplicationServices while it exists.
class TApplication : public QObject, public ApplicationServices {
    Q_OBJECT
    Q_PROPERTY(vcl::TCursor Cursor READ Cursor WRITE SetCursor)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(rtl::AnsiString Title READ Title WRITE SetTitle)

public:
    // Frees the forms of each package `loader` unloads.
    explicit TApplication(rtl::PackageLoader& loader = rtl::PackageLoader::instance());
    ~TApplication() override;

    // The classes the application makes forms and their components of: Classes() unless it was
    // given others, which must outlive their use.
    const ClassRegistry& FormClasses() const { return *formClasses_; }
    void SetFormClasses(const ClassRegistry& classes) { formClasses_ = &classes; }

    // Creates a form of the class: constructs it, applies its definitions (its base classes'
    // first), runs its OnCreate and only then shows it when its definition made it Visible.
    // `reference` holds the new form from its construction on, so its handlers can reach it
    // through the reference; the application owns it. A failure reaches the caller unchanged,
    // frees the half-made form and leaves `reference` as it was.
    template <typename T> void CreateForm(T*& reference)
    {
        static_assert(std::is_base_of_v<TForm, T>, "a form class derives from vcl::TForm");
        createInto(reference, [] { return std::unique_ptr<TForm>(new T()); });
    }
    // The same for a class known by its meta-object: one registered in FormClasses(), or
    // one with a Q_INVOKABLE constructor that takes no argument.
    template <typename T> void CreateForm(const QMetaObject& formClass, T*& reference)
    {
        static_assert(std::is_base_of_v<TForm, T>, "a form class derives from vcl::TForm");
        requireClass(formClass, T::staticMetaObject);
        createInto(reference, [this, &formClass] { return ConstructForm(formClass); });
    }
    TForm* CreateForm(const QMetaObject& formClass);

    // The forms the application owns, in the order they were created.
    QList<TForm*> Forms() const;
    // Frees a form the application owns, with the window it stands in.
    void FreeForm(TForm* form);

    TCursor Cursor() const { return cursor_; }
    // crHourGlass shows the busy cursor over the whole application; crDefault gives each
    // window its own cursor back.
    void SetCursor(TCursor cursor);
    bool ShowHint() const override { return showHint_; }
    void SetShowHint(bool showHint) { showHint_ = showHint; }
    rtl::AnsiString Title() const;
    void SetTitle(const rtl::AnsiString& title) { title_ = title; }

    // Shows a failure that reached the edge of an input event, through the message presenter;
    // the silent abort shows nothing. Never throws.
    void HandleException(std::exception_ptr failure) noexcept override;
    MessagePresenter& Presenter() const { return *presenter_; }
    // Puts another presenter in place (a recorder in tests and batch runs); gives the old one
    // back.
    std::unique_ptr<MessagePresenter> SetPresenter(std::unique_ptr<MessagePresenter> presenter);

    // The host's MDI frame: its MDI child forms open in this area. Until the host gives one, the
    // application opens a frame of its own the first time an MDI child needs it.
    void SetMdiArea(QMdiArea* area);
    QMdiArea* MdiArea() override;
    // The MDI child window was hidden: showing it again activates it anew.
    void ForgetActivation(const QWidget* window) override;

    void ProcessMessages();

    // A screen wrote a file the user asked for (a report's export): the frame says where.
    void TellFileWritten(const QString& path) { emit FileWritten(path); }
    // The user cancelled an export (its file dialog or its run): the frame says so in place of
    // what it said before.
    void TellExportCancelled() { emit ExportCancelled(); }
    // A report's run or export begins: what the frame said of an earlier one goes.
    void TellRunStarted() { emit RunStarted(); }

    // The folder the user last saved an export in, where the next file dialog starts; empty
    // until the host gives one or the user saves one.
    QString ExportFolder() const { return exportFolder_; }
    // Kept, and told to whoever keeps it beyond this run (ExportFolderChosen) when it changes.
    void SetExportFolder(const QString& folder);
    // How the user last had a report's preview zoomed (qr::PreviewZoom's word: "largura",
    // "pagina" or the zoom), for the next preview; empty until the host gives one or the user
    // chooses. Kept, and told (PreviewZoomChosen) when it changes.
    QString PreviewZoom() const { return previewZoom_; }
    void SetPreviewZoom(const QString& zoom);

signals:
    void FileWritten(const QString& path);
    void ExportCancelled();
    void RunStarted();
    void ExportFolderChosen(const QString& folder);
    void PreviewZoomChosen(const QString& zoom);

private:
    using FormConstructor = std::function<std::unique_ptr<TForm>()>;

    template <typename T> void createInto(T*& reference, const FormConstructor& construct)
    {
        T* const previous = reference;
        std::unique_ptr<TForm> form = construct();
        reference = static_cast<T*>(form.get());
        try {
            adopt(std::move(form));
        } catch (...) {
            reference = previous;
            throw;
        }
    }
    std::unique_ptr<TForm> ConstructForm(const QMetaObject& formClass) const;
    static void requireClass(const QMetaObject& formClass, const QMetaObject& required);
    TForm* adopt(std::unique_ptr<TForm> form);
    void freeFormsOf(const rtl::PackageModule& package);
    void releaseWindows();
    static void releaseWindowsAtExit();

    QList<QPointer<TForm>> forms_;
    TCursor cursor_ = crDefault;
    bool cursorOverridden_ = false;
    bool showHint_ = true;
    rtl::AnsiString title_;
    QString exportFolder_;
    QString previewZoom_;
    std::unique_ptr<MessagePresenter> presenter_;
    QPointer<QMdiArea> mdiArea_;
    QPointer<MdiActivationTracker> activation_;
    std::unique_ptr<QMdiArea> ownFrame_;
    rtl::PackageLoader& loader_;
    int unloadListener_ = 0;
    const ClassRegistry* formClasses_ = &Classes();
};

// The application while _vcl is loaded; null before its first initialisation and after its last
// finalisation.
TApplication* Application();

// Made by the initialisation of the unit Forms, freed by its finalisation.
void CreateApplication();
void DestroyApplication();

} // namespace vcl
