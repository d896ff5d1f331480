/*
 * Takes the module through one full life in a test host: start, open the screen, fill the filter,
 * run the checks, produce the outputs, close and unload. The screen is worked by simulated mouse
 * and keyboard input. Steps report an empty string for success or a text naming the fault, and the
 * first fault skips the remaining steps but not the shutdown. Class names noted while the module
 * is loaded let leftBehind() tell, after the run, what survived it.
 */
#include "ModuleCycle.h"

#include "db/TParam.h"
#include "frm/HostReportDatabase.h"
#include "qr/ReportPreview.h"
#include "qr/TReportDesignerDialog.h"
#include "rtl/Exception.h"
#include "rtl/PackageLoader.h"
#include "vcl/ClassRegistry.h"
#include "vcl/TApplication.h"
#include "vcl/TComboBox.h"
#include "vcl/TRadioButton.h"
#include "vcl/TSpeedButton.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <exception>
#include <optional>

using Cli_ksv71400::TfrmRatDespesa;

namespace {

// A run of the test report takes milliseconds; under the sanitizers on two slow cores, longer.
constexpr int kPreviewRunLimitMs = 60000;

const QStringList kParameters{"DATVENIN",   "DATVENFIN", "CDEMPRESA",
                              "CDFILILANC", "CENTCUST",  "STATUS"};

void clickRadio(vcl::TRadioButton* button)
{
    // On the round mark: the lookup button stands over the caption.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

QString parameterText(const db::TParam& param)
{
    // Date-times lose their time of day: 1 January 2024 at any hour becomes "01/01/2024".
    if (param.DataType() == db::ftDateTime)
        return param.AsDateTime().toDate().toString(QStringLiteral("dd/MM/yyyy"));
    return param.AsString().toUnicode();
}

// Every class a form definition of the loaded packages names.
QSet<QByteArray> definitionClassNames()
{
    // The XML is searched as plain text: class="TEdit" captures TEdit, and the set folds repeats
    // together.
    static const QRegularExpression classAttribute(QStringLiteral("class=\"(\\w+)\""));
    QSet<QByteArray> names;
    const QDir forms(QStringLiteral(":/forms"));
    for (const QString& entry : forms.entryList({QStringLiteral("*.xml")})) {
        QFile definition(forms.filePath(entry));
        if (!definition.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(definition.readAll());
        for (const QRegularExpressionMatch& match : classAttribute.globalMatch(text))
            names.insert(match.captured(1).toLatin1());
    }
    return names;
}

} // namespace

QString ModuleCycle::run(Ending ending)
{
    return run(ending, Runs{});
}

QString ModuleCycle::run(Ending ending, const Runs& runs)
{
    // Parameters and exported bytes describe the latest run only, whereas the noted class names
    // add up over several runs.
    parameters_.clear();
    exported_.clear();
    QString fault;
    try {
        fault = openAndUse(ending, runs);
    } catch (const std::exception& failure) {
        // A load that failed, or a failure the screen let through to its caller.
        fault = QString::fromUtf8(failure.what());
    }
    // Reached after success, a fault or a caught exception alike. The locals of openAndUse are
    // gone by now, so a prepared request does not outlast the unloading.
    environment_.stop();
    // Widgets freed with deleteLater go now, as the host's event loop would take them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return fault;
}

QString ModuleCycle::openAndUse(Ending ending, const Runs& runs)
{
    if (QString fault = environment_.start(); !fault.isEmpty())
        return fault;
    environment_.writeReports({{QStringLiteral("Rateio"), kParameters}});
    // A QPointer turns null if the screen is deleted, which lets the check after the close button
    // cope with a deleted screen as well as a hidden one.
    const QPointer<TfrmRatDespesa> screen = environment_.open();
    if (!screen || !screen->ChosenReport())
        return QStringLiteral("IniProc opened no screen with a report to run");
    // Has to happen while the packages are loaded, since both the form definitions and the class
    // registry are consulted.
    noteRegisteredClasses();
    if (QString fault = fillFilter(*screen); !fault.isEmpty())
        return fault;
    if (QString fault = runChecks(*screen); !fault.isEmpty())
        return fault;
    // Call 0 comes before any output and can serve as a baseline; with a count of 3 the callback
    // sees 0, 1, 2 and 3.
    if (runs.after)
        runs.after(0);
    for (int number = 1; number <= runs.count; ++number) {
        QString fault = runs.output == Output::Csv ? exportCsv(*screen) : previewAndClose(*screen);
        if (!fault.isEmpty())
            return QStringLiteral("output %1: ").arg(number) + fault;
        if (runs.after)
            runs.after(number);
    }
    // The screen is left as it is, so the environment's stop in run() has to deal with it still
    // open.
    if (ending == Ending::UnloadWithTheScreenOpen)
        return {};
    QTest::mouseClick(screen->btnFechar, Qt::LeftButton);
    if (screen && screen->isVisible())
        return QStringLiteral("the close button left the screen open");
    return {};
}

QString ModuleCycle::fillFilter(TfrmRatDespesa& screen)
{
    // The digits are typed without separators, day first: 31122024 stands for 31 December 2024.
    typeDate(screen.depDtVenIni, QStringLiteral("01012024"));
    typeDate(screen.depDtVenFim, QStringLiteral("31122024"));
    // Tab takes the focus off the date field, so its leave handling comes before the next click.
    QTest::keyClick(screen.depDtVenFim, Qt::Key_Tab);

    clickRadio(screen.rbtListaEmp);
    // Space is pressed after one Down and again after three, and Return is expected to close the
    // dialog.
    if (QString fault =
            pickInLookup(screen.btnEmpresa, {Qt::Key_Down, Qt::Key_Space, Qt::Key_Down,
                                             Qt::Key_Down, Qt::Key_Space, Qt::Key_Return});
        !fault.isEmpty())
        return QStringLiteral("companies: ") + fault;
    clickRadio(screen.rbtListaCCusto);
    if (QString fault = pickInLookup(screen.btnCCusto,
                                     {Qt::Key_Down, Qt::Key_Down, Qt::Key_Space, Qt::Key_Return});
        !fault.isEmpty())
        return QStringLiteral("cost centres: ") + fault;

    // The status list opens on a click; the arrows move in it and Enter takes the item.
    QTest::mouseClick(screen.cbbStatus, Qt::LeftButton);
    QAbstractItemView* items = screen.cbbStatus->view();
    // The keys below go to the list's view, not to the combo box, so the view has to be showing
    // first.
    if (!items->isVisible())
        return QStringLiteral("the status list did not open");
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return})
        QTest::keyClick(items, key);
    return {};
}

QString ModuleCycle::runChecks(TfrmRatDespesa& screen)
{
    // Emptied first, so that the messages quoted in a fault come from this step and the output
    // steps after it, not from opening the screen.
    environment_.messages().clear();
    frm::UseHostDatabase(*screen.rpddPadrao);
    std::optional<qr::ReportRequest> request;
    try {
        // Only EAbort is turned into a fault here; another standard exception travels up to run(),
        // which reports its text.
        request = screen.rpddPadrao->Prepare(*screen.ChosenReport());
    } catch (const rtl::EAbort&) {
        return QStringLiteral("the checks stopped the run: ") +
               environment_.messages().texts().join(u'|');
    }
    if (!request)
        return QStringLiteral("the dialog prepared no run");
    for (const db::TParam& param : request->params)
        parameters_.insert(param.Name().toUnicode(), parameterText(param));
    return {};
}

QString ModuleCycle::exportCsv(TfrmRatDespesa& screen)
{
    if (!exports_.isValid())
        return QStringLiteral("no folder for the export");
    const QString path = exports_.filePath(QStringLiteral("rateio.csv"));
    // Each export uses the same path, so the previous file is removed; otherwise a click that
    // wrote nothing could pass on old contents.
    QFile::remove(path);
    bool answered = false;
    // The file dialog is modal: it is answered from inside its loop once it has read its folder
    // and offered a name, which is then replaced.
    QTimer::singleShot(0, [&answered, &path] {
        // Waiting below runs the event loop, in which the dialog may be destroyed, hence the
        // guarded pointers and the repeated null tests.
        const QPointer<QFileDialog> dialog =
            qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Painted as it shows to a person: its icons drawn, and kept by Qt's pixmap cache.
        dialog->grab();
        // This is the object name of the name field in Qt's own file dialog; a native dialog has
        // no such child, and the export would then count as not answered.
        const QPointer<QLineEdit> name =
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (name && QTest::qWaitFor([&name] { return !name || !name->text().isEmpty(); }) && name) {
            name->setText(path);
            // What the dialog's Save button does.
            QMetaObject::invokeMethod(dialog, "accept");
            answered = true;
        }
        // A dialog that is still showing is dismissed in every case, because the click that opened
        // it does not return until its modal loop ends.
        if (dialog && dialog->isVisible())
            dialog->reject();
    });
    QTest::mouseClick(screen.btnCsv, Qt::LeftButton);
    // The timer's lambda refers to local variables, so it must have fired before this function
    // returns.
    QCoreApplication::processEvents(); // the timer, when no dialog opened
    if (!answered)
        return QStringLiteral("the export's file dialog was not answered");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("the export wrote no file: ") +
               environment_.messages().texts().join(u'|');
    exported_ = file.readAll();
    return {};
}

QString ModuleCycle::previewAndClose(TfrmRatDespesa& screen)
{
    QMdiArea* area = vcl::Application() ? vcl::Application()->MdiArea() : nullptr;
    if (!area)
        return QStringLiteral("no frame for the preview");
    QTest::mouseClick(screen.btnVisualizar, Qt::LeftButton);
    QMdiSubWindow* window = area->activeSubWindow();
    // The preview is recognised as the widget of the active MDI window; a window of another kind
    // in front gives null here.
    const QPointer<qr::ReportPreview> preview =
        window ? qobject_cast<qr::ReportPreview*>(window->widget()) : nullptr;
    if (!preview)
        return QStringLiteral("no preview in front: ") + environment_.messages().texts().join(u'|');
    // The wait also ends when the preview is destroyed, so a time-out and a vanished preview are
    // told apart by the two tests that follow.
    if (!QTest::qWaitFor([&preview] { return !preview || !preview->isRunning(); },
                         kPreviewRunLimitMs))
        return QStringLiteral("the preview's run did not end");
    if (!preview)
        return QStringLiteral("the preview went before its run ended");
    if (!preview->statusText().startsWith(QStringLiteral("Concluído")))
        return QStringLiteral("the preview's run ended with: ") + preview->statusText();
    // Closing may only schedule the deletion, and processEvents alone does not promise to carry
    // out deferred deletes, so they are flushed explicitly before the pointer is tested.
    preview->closeWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // What the preview left to do once gone.
    QCoreApplication::processEvents();
    if (preview)
        return QStringLiteral("the preview outlived its window");
    return {};
}

QString ModuleCycle::pickInLookup(gul::TBtnPesquisa* button, const QList<Qt::Key>& keys)
{
    // This text stands unless the timer finds a modal dialog, which makes the missing dialog the
    // default outcome.
    QString fault = QStringLiteral("no lookup dialog opened");
    // The dialog is modal: it is driven from inside the loop it runs.
    QTimer::singleShot(0, [&fault, &keys] {
        const QPointer<QDialog> dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // An active window is not enough: the keys go to the focus widget, so the focus must lie
        // inside the dialog before typing starts.
        const bool typing = QTest::qWaitForWindowActive(dialog) && QTest::qWaitFor([&dialog] {
                                return dialog && dialog->isAncestorOf(QApplication::focusWidget());
                            });
        fault = typing ? QString() : QStringLiteral("the lookup dialog never took the keyboard");
        for (Qt::Key key : keys) {
            if (!typing || !dialog || !dialog->isVisible())
                break;
            // The focus widget is looked up again for each key, as an earlier key may have moved
            // the focus.
            QTest::keyClick(QApplication::focusWidget(), key);
        }
        // A dialog still open after the keys would block the click below, so it is rejected; an
        // earlier fault keeps its own wording.
        if (dialog && dialog->isVisible()) {
            dialog->reject();
            if (fault.isEmpty())
                fault = QStringLiteral("the lookup dialog stayed open after Enter");
        }
    });
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::processEvents(); // the timer, when no dialog opened
    return fault;
}

void ModuleCycle::typeDate(gul::TDateEditPlus* edit, const QString& digits)
{
    // The click near the left edge gives the field the focus; Home then puts the cursor at the
    // start wherever the click had placed it.
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(4, edit->height() / 2));
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClicks(edit, digits);
}

void ModuleCycle::noteRegisteredClasses()
{
    for (const QByteArray& name : definitionClassNames()) {
        // Names without a registered class are left out, so only classes seen in the registry
        // during a run are looked for afterwards.
        if (vcl::FindClass(name))
            registeredClasses_.insert(name);
    }
}

// Meant for after run(), when the environment has stopped. Each kind of leftover adds one line,
// and an empty list means that none of these checks found anything.
QStringList ModuleCycle::leftBehind() const
{
    QStringList left;
    const QStringList packages = rtl::PackageLoader::instance().loadedPackages();
    if (!packages.isEmpty())
        left << QStringLiteral("packages still loaded: ") + packages.join(u", ");
    if (vcl::Application())
        left << QStringLiteral("the application outlived _vcl");
    // This lists every widget in the process, so one the calling test keeps for itself is reported
    // too.
    const QWidgetList widgets = QApplication::allWidgets();
    if (!widgets.isEmpty()) {
        QStringList names;
        for (const QWidget* widget : widgets)
            names << QString::fromLatin1(widget->metaObject()->className()) + u' ' +
                         widget->objectName();
        left << QStringLiteral("widgets alive: ") + names.join(u", ");
    }
    QStringList classes;
    for (const QByteArray& name : registeredClasses_) {
        if (vcl::FindClass(name))
            classes << QString::fromLatin1(name);
    }
    if (!classes.isEmpty())
        left << QStringLiteral("classes still registered: ") + classes.join(u", ");
    return left;
}
