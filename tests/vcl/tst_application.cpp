// The application: MDI children and their activation, closing, the cursor, the error handler,
// and the forms a package takes with it when it unloads.
#include "TTestBaseForm.h"
#include "VclTestEnvironment.h"

#include "rtl/Exception.h"
#include "rtl/PackageLoader.h"
#include "vcl/ClassRegistry.h"
#include "vcl/TMethod.h"

#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QtTest>

#include <stdexcept>

using vcl::Application;

// One environment serves all tests: it starts before the first and stops after the last, and
// cleanup() empties it in between. A test that stops it has to start it again, as the one that
// unloads the toolkit does.
class ApplicationTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { environment_.start(); }
    void cleanupTestCase() { environment_.stop(); }
    void cleanup();

    void busyCursorCoversTheApplication();
    void switchingBetweenMdiChildrenActivatesEach();
    void frameComingBackAfterADialogIsNoActivation();
    void childHiddenByItsCloseIsActivatedWhenShownAgain();
    void fixedBorderKeepsTheClientSizeAgainstDragging();
    void errorHandlerShowsFailuresButNotTheSilentAbort_data();
    void errorHandlerShowsFailuresButNotTheSilentAbort();
    void unloadingAPackageFreesTheFormsOfItsClasses();
    void unloadingTheToolkitTakesItsClassesAndApplication();

private:
    TTestBaseForm* createBaseForm();
    static void dragBy(QWidget* window, QPoint from, QPoint by);

    VclTestEnvironment environment_;
};

// Qt Test runs this after each test function, a failed one included, so forms and messages left by
// one test do not reach the next.
void ApplicationTest::cleanup()
{
    for (vcl::TForm* form : Application()->Forms())
        Application()->FreeForm(form);
    environment_.messages().clear();
}

// CreateForm() fills the pointer it is given. The log is cleared afterwards, so tests compare what
// happens after creation and not what creation itself recorded.
TTestBaseForm* ApplicationTest::createBaseForm()
{
    TTestBaseForm* form = nullptr;
    Application()->CreateForm(form);
    form->clearEvents();
    return form;
}

// Drags with the left button held, in the window's own coordinates. The way is split in two moves:
// for by = (60, 40) the pointer first goes (30, 20) from the start, then the full distance.
void ApplicationTest::dragBy(QWidget* window, QPoint from, QPoint by)
{
    QTest::mouseMove(window, from); // hovering there picks the resize operation
    QTest::mousePress(window, Qt::LeftButton, {}, from);
    QTest::mouseMove(window, from + by / 2);
    QTest::mouseMove(window, from + by);
    QTest::mouseRelease(window, Qt::LeftButton, {}, from + by);
}

void ApplicationTest::busyCursorCoversTheApplication()
{
    QCOMPARE(Application()->Cursor(), vcl::crDefault);
    QVERIFY(!QApplication::overrideCursor());
    Application()->SetCursor(vcl::crHourGlass);
    QCOMPARE(Application()->Cursor(), vcl::crHourGlass);
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Qt keeps override cursors on a stack. Setting the same cursor twice must not push two of
    // them, or the single reset on the next line would leave one showing.
    Application()->SetCursor(vcl::crHourGlass);
    Application()->SetCursor(vcl::crDefault);
    QCOMPARE(Application()->Cursor(), vcl::crDefault);
    QVERIFY(!QApplication::overrideCursor());
    // Reads the cursor once more by property name, where the default comes out as 0.
    QCOMPARE(Application()->property("Cursor").toInt(), 0);
}

void ApplicationTest::switchingBetweenMdiChildrenActivatesEach()
{
    TTestBaseForm* first = createBaseForm();
    TTestBaseForm* second = createBaseForm();
    QCOMPARE(Application()->MdiArea()->activeSubWindow(), second->MdiChildWindow());
    second->MdiChildWindow()->move(400, 300);
    QVERIFY(QTest::qWaitForWindowActive(Application()->MdiArea()));

    QTest::mouseClick(first->cbbStatus, Qt::LeftButton);
    QCOMPARE(first->events(), QStringList{QStringLiteral("FormActivate frmTestBase")});
    // The second child was active already and its log was cleared after creation; losing the
    // activation adds nothing to it.
    QCOMPARE(second->events(), QStringList{});

    // The point lies near the left edge, on the button's circle.
    QTest::mouseClick(second->rbtTodas, Qt::LeftButton, {}, QPoint(6, 8));
    QCOMPARE(second->events(), QStringList{QStringLiteral("FormActivate frmTestBase")});
    // The log is not cleared between the steps, so the count stays at 1 here and goes to 2 once
    // Show() activates the first child again.
    QCOMPARE(first->events().size(), 1);

    // showing a child that is open already brings it to the front and activates it
    first->Show();
    QCOMPARE(first->events().size(), 2);
    QCOMPARE(Application()->MdiArea()->activeSubWindow(), first->MdiChildWindow());
}

void ApplicationTest::frameComingBackAfterADialogIsNoActivation()
{
    TTestBaseForm* form = createBaseForm();
    QMdiArea* area = Application()->MdiArea();

    QDialog dialog(area);
    // exec() blocks until the dialog closes, so the timer that accepts it has to be set up
    // beforehand.
    QTimer::singleShot(50, &dialog, &QDialog::accept);
    dialog.exec();
    area->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(area));

    // what QMdiArea announces when its frame goes and comes back
    emit area->subWindowActivated(nullptr);
    // The same child is announced again after the null, with no other child active in between, so
    // FormActivate must not run.
    emit area->subWindowActivated(form->MdiChildWindow());
    QCOMPARE(form->events(), QStringList{});
}

void ApplicationTest::childHiddenByItsCloseIsActivatedWhenShownAgain()
{
    // A QPointer turns null when its object is deleted, which lets the test see that closing hid
    // the form and did not free it.
    QPointer<TTestBaseForm> form = createBaseForm();
    form->SetOnClose(vcl::FindMethod(form, "FormClose"));
    // Closes the frame and not the form, as a user would; the request must still reach OnClose,
    // whose caHide then hides both.
    form->MdiChildWindow()->close();
    QVERIFY(form);
    QVERIFY(!form->Visible());
    QVERIFY(!form->MdiChildWindow()->isVisible());
    QCOMPARE(form->events(), QStringList{QStringLiteral("FormClose frmTestBase")});

    form->clearEvents();
    form->Show();
    QVERIFY(form->MdiChildWindow()->isVisible());
    // The form is the one child here, yet coming back from hidden counts as an activation.
    QCOMPARE(form->events(), QStringList{QStringLiteral("FormActivate frmTestBase")});

    // without a handler, an MDI child minimises, as the platform's do
    form->SetOnClose({});
    form->Close();
    QVERIFY(form->MdiChildWindow()->isMinimized());
}

void ApplicationTest::fixedBorderKeepsTheClientSizeAgainstDragging()
{
    TTestBaseForm* fixed = createBaseForm();
    QMdiSubWindow* window = fixed->MdiChildWindow();
    QCOMPARE(fixed->ClientWidth(), 300);
    QCOMPARE(fixed->ClientHeight(), 200);
    QCOMPARE(fixed->size(), QSize(300, 200));
    QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));
    const QSize before = window->size();
    // Starts two pixels inside the bottom right corner, where a sizeable frame would change both
    // width and height.
    dragBy(window, QPoint(window->width() - 2, window->height() - 2), QPoint(60, 40));
    QCOMPARE(window->size(), before);
    QCOMPARE(fixed->size(), QSize(300, 200));

    // the same drag does resize a sizeable child, so the drag above was a real one
    vcl::TForm* sizeable = nullptr;
    // A plain TForm gets its MDI style and client size from code here, before Show().
    Application()->CreateForm(sizeable);
    sizeable->SetFormStyle(vcl::fsMDIChild);
    sizeable->SetClientWidth(200);
    sizeable->SetClientHeight(100);
    sizeable->Show();
    QMdiSubWindow* free = sizeable->MdiChildWindow();
    free->move(450, 300);
    const QSize freeBefore = free->size();
    dragBy(free, QPoint(free->width() - 2, free->height() - 2), QPoint(60, 40));
    QVERIFY2(free->size() != freeBefore, "the drag did not reach the window");
}

void ApplicationTest::errorHandlerShowsFailuresButNotTheSilentAbort_data()
{
    // The numbers in "kind" select the cases of the switch in the test below, so the two must be
    // changed together.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("silent abort") << 0 << QStringList{};
    QTest::newRow("host failure") << 1 << QStringList{QStringLiteral("Falha do anfitrião.")};
    // The text has an accented letter, so the row also checks how what() is converted for display.
    QTest::newRow("standard failure") << 2 << QStringList{QStringLiteral("falha padrão")};
    QTest::newRow("anything else") << 3 << QStringList{QStringLiteral("Erro desconhecido.")};
}

void ApplicationTest::errorHandlerShowsFailuresButNotTheSilentAbort()
{
    QFETCH(int, kind);
    QFETCH(QStringList, shown);
    // Holds the exception beyond the catch block, so that HandleException() can be called with it
    // from ordinary code.
    std::exception_ptr failure;
    try {
        switch (kind) {
        case 0:
            // Abort() throws, so the next case is not reached from here.
            rtl::Abort();
        case 1:
            throw rtl::Exception(QStringLiteral("Falha do anfitrião."));
        case 2:
            throw std::runtime_error("falha padrão");
        default:
            // An int is no exception class and carries no text, so the handler has to fall back on
            // its general message.
            throw 42;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    Application()->HandleException(failure);
    QCOMPARE(environment_.messages().texts(), shown);
}

void ApplicationTest::unloadingAPackageFreesTheFormsOfItsClasses()
{
    auto& loader = rtl::PackageLoader::instance();
    const QStringList searchPath = loader.searchPath();
    // The fixture directory goes in front of the existing path, which stays in use for other
    // packages. The old path is kept to be put back later.
    loader.setSearchPath(QStringList{QStringLiteral(VCL_FIXTURE_DIR)} + searchPath);
    loader.load(QStringLiteral("_vclfixture"));
    using CreateFixtureForm = vcl::TForm* (*)();
    // The compiler cannot check this cast: the type must match the signature of the function the
    // package exports.
    auto create = reinterpret_cast<CreateFixtureForm>(
        loader.entry(QStringLiteral("_vclfixture"), "CreateFixtureForm"));
    QVERIFY(create);
    QPointer<vcl::TForm> fixtureForm = create();
    // A form of a class that belongs to the test program itself, to show that the unload frees by
    // package and does not empty the whole list.
    QPointer<TTestBaseForm> ownForm = createBaseForm();
    QVERIFY(fixtureForm);
    QVERIFY(Application()->Forms().contains(fixtureForm.data()));

    loader.unload(QStringLiteral("_vclfixture"));
    // Put back before the checks, since a failed QVERIFY returns from the test at once.
    loader.setSearchPath(searchPath);
    QVERIFY(!fixtureForm);
    QVERIFY(ownForm);
    QCOMPARE(Application()->Forms(), QList<vcl::TForm*>{ownForm.data()});
}

void ApplicationTest::unloadingTheToolkitTakesItsClassesAndApplication()
{
    QPointer<TTestBaseForm> form = createBaseForm();
    // Shows that the class is registered beforehand; without this the checks after the stop would
    // prove nothing.
    QVERIFY(vcl::FindClass("TLabel"));
    environment_.stop();
    QVERIFY(!Application());
    QVERIFY(!form);
    for (const char* name : {"TLabel", "TGroupBox", "TRadioButton", "TComboBox", "TPanel", "TBevel",
                             "TSpeedButton", "TCustomMaskEdit"})
        QVERIFY2(!vcl::FindClass(name), name);

    // Started again because cleanup() calls Application() after this test. It also shows that the
    // classes and forms can be set up a second time.
    environment_.start();
    QVERIFY(Application());
    QVERIFY(vcl::FindClass("TLabel"));
    QVERIFY(createBaseForm());
}

QTEST_MAIN(ApplicationTest)
#include "tst_application.moc"
