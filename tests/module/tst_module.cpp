// The module file as the host meets it: its exports, its package information, the launch that
// creates the screen once and shows it at every call, and what loading and unloading do.
#include "ElfSymbols.h"
#include "ScreenTestEnvironment.h"

#include "gul/Pesqlista.h"
#include "gul/TDateEditPlus.h"
#include "qr/TReportDesignerDialog.h"
#include "rtl/PackageLoader.h"
#include "vcl/ClassRegistry.h"
#include "vcl/FormReader.h"
#include "vcl/TApplication.h"
#include "vcl/TRadioButton.h"

#include <QDir>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>
#include <QTest>

using Cli_ksv71400::TfrmRatDespesa;

namespace {

const QString kModule = QStringLiteral("PKG_KSV71400");

// The variable names the folder, and the file is the package name with .so added, PKG_KSV71400.so.
QString moduleFile()
{
    return QDir(qEnvironmentVariable("KSV_PACKAGE_DIR")).filePath(kModule + QStringLiteral(".so"));
}

// Notes the application's cursor when the screen's window first shows, which happens while the
// launch creates it.
class CursorAtShow : public QObject {
public:
    // One entry for each show event of a screen, in order, so the first belongs to the launch that
    // created it.
    QList<vcl::TCursor> seen;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Installed on the application, the filter sees the events of every object, so the cast
        // picks out the screen.
        if (event->type() == QEvent::Show && qobject_cast<TfrmRatDespesa*>(watched))
            seen.append(vcl::Application()->Cursor());
        // False lets the event go on to its receiver; the probe only watches.
        return false;
    }
};

// Counts through the application's list of forms, hidden ones included, so the environment must be
// started.
int screensAlive()
{
    int count = 0;
    for (vcl::TForm* form : vcl::Application()->Forms())
        count += qobject_cast<TfrmRatDespesa*>(form) ? 1 : 0;
    return count;
}

} // namespace

// Qt Test calls init() before and cleanup() after each test, so every test begins with a freshly
// loaded module and no screen, and none depends on what another left. The one environment_ is
// shared by all of them and must be stopped before it is started again.
class ModuleTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A start that returns a fault text fails here, and Qt Test then skips the test itself.
    void init() { QCOMPARE(environment_.start(), QString()); }
    void cleanup() { environment_.stop(); }

    void exportsExactlyTheIntendedNames();
    void packageInformationNamesItsPackagesAndUnits();
    void firstLaunchCreatesAndShowsOneScreen();
    void laterLaunchShowsTheSameScreenUntouched();
    void cursorIsBusyWhileTheScreenIsCreated();
    void unloadFreesTheScreenAndEmptiesTheFilterState();
    void failedCreationLeavesNoFlagNoBusyCursorAndTriesAgain();

private:
    // Runs the screen's report hook through the dialog for a report that declares nothing, and
    // gives the message the checks ended with (empty when they passed).
    QString checksMessage(TfrmRatDespesa* screen);

    ScreenTestEnvironment environment_;
};

// Runs the checks through Prepare() and turns their outcome into a text that the tests can
// compare. The due dates are filled in only where they are empty, so a missing date does not hide
// the check the caller is after, and dates typed by the caller stay.
QString ModuleTest::checksMessage(TfrmRatDespesa* screen)
{
    // Older messages would otherwise be taken for the outcome, as the last text is the one
    // returned.
    environment_.messages().clear();
    if (screen->depDtVenIni->GetDate().value() == 0)
        QTest::keyClicks(screen->depDtVenIni, QStringLiteral("01012026"));
    if (screen->depDtVenFim->GetDate().value() == 0)
        QTest::keyClicks(screen->depDtVenFim, QStringLiteral("31122026"));
    try {
        // The prepared request is dropped; only whether the checks abort matters here.
        screen->rpddPadrao->Prepare(*screen->ChosenReport());
    } catch (const rtl::EAbort&) {
        const QStringList texts = environment_.messages().texts();
        // An abort without a message gets a text of its own, because an empty result means that
        // the checks passed.
        return texts.isEmpty() ? QStringLiteral("(abort without message)") : texts.last();
    }
    return {};
}

void ModuleTest::exportsExactlyTheIntendedNames()
{
    // Members are listed without their class, which the loop below puts in front. The spelling
    // must match the demangler's exactly, as in char const* rather than const char*.
    const QStringList handlers{
        "FormCreate(QObject*)", "rbtListaEmpClick(QObject*)", "rbtTodasEmpClick(QObject*)",
        "rbtTodasFilialRatClick(QObject*)", "rbtListaFilialRatClick(QObject*)",
        "rbtTodasCCustoClick(QObject*)", "rbtListaCCustoClick(QObject*)",
        "btnEmpresaClick(QObject*)", "btnFilialRatClick(QObject*)", "btnCCustoClick(QObject*)",
        "rpddPadraoBeforeGetQueryParams(db::TParams*, bool&)", "depDtVenIniExit(QObject*)",
        "depDtVenFimExit(QObject*)", "nedValorFimKeyPress(QObject*, char&)",
        "nedValorIniKeyPress(QObject*, char&)", "FormActivate(QObject*)", "Vd_Data()",
        "Vd_Valores()", "Vd_Empresa()", "Vd_Filial()", "Vd_CCusto()",
        // the class record: construction, destruction, meta-object
        "TfrmRatDespesa(QWidget*)", "~TfrmRatDespesa()", "metaObject() const",
        "qt_metacall(QMetaObject::Call, int, void**)", "qt_metacast(char const*)",
        "staticMetaObject"};
    QSet<QString> intended{"IniProc",
                           "Initialize",
                           "Finalize",
                           "GetPackageInfoTable",
                           "Pkg_ksv71400::PackageInfoTable()",
                           "Pkg_ksv71400::Initialize()",
                           "Pkg_ksv71400::Finalize()",
                           "Pkg_ksv71400::Initialization()",
                           "Pkg_ksv71400::Finalization()",
                           "Cli_ksv71400::CriaRatDespesa()",
                           "Cli_ksv71400::frmRatDespesa",
                           "Cli_ksv71400::boIdCriado",
                           "Cli_ksv71400::Initialization()",
                           "Cli_ksv71400::Finalization()",
                           "vtable for Cli_ksv71400::TfrmRatDespesa",
                           "typeinfo for Cli_ksv71400::TfrmRatDespesa",
                           "typeinfo name for Cli_ksv71400::TfrmRatDespesa"};
    for (const QString& member : handlers)
        intended.insert(QStringLiteral("Cli_ksv71400::TfrmRatDespesa::") + member);

    const ElfExports exports = ReadElfExports(moduleFile());
    QCOMPARE(exports.error, QString());
    // Constructors and destructors are exported in several variants that demangle to the same
    // text; the set merges them.
    const QSet<QString> actual(exports.names.begin(), exports.names.end());
    // Names exported beyond the intended ones are checked first, then intended ones that are
    // missing. A failure here ends the test, so missing names show only once there are no extra
    // ones.
    QCOMPARE(QStringList((actual - intended).values()), QStringList{});
    QCOMPARE(QStringList((intended - actual).values()), QStringList{});
}

void ModuleTest::packageInformationNamesItsPackagesAndUnits()
{
    // Finds the module because init() has already loaded it.
    const rtl::PackageModule* module = rtl::PackageLoader::instance().find(kModule);
    QVERIFY(module);
    const rtl::PackageInfo& info = module->info();
    QVERIFY(info.flags & rtl::pfRunOnly);
    QVERIFY(info.flags & rtl::pfNeverBuild);

    QStringList requires_;
    for (const char* name : info.requires_)
        requires_.append(QString::fromLatin1(name));
    // Lists are compared item by item, so the order of the packages counts as well as their names.
    QCOMPARE(requires_,
             (QStringList{"_gul", "_rtl", "_qr", "_lib", "_ksv", "_frm", "_db", "_vcl"}));

    QStringList contains;
    for (const char* name : info.contains)
        contains.append(QString::fromLatin1(name));
    QCOMPARE(contains, (QStringList{"Pkg_ksv71400", "Cli_ksv71400", "SysInit"}));

    // Every unit the module uses, each once, in dependency order with the screen unit last.
    QStringList units;
    for (const rtl::UnitEntry& unit : info.units)
        units.append(QString::fromLatin1(unit.name));
    QCOMPARE(units.last(), QStringLiteral("Cli_ksv71400"));
    // A unit listed twice would make the set smaller than the list.
    QCOMPARE(QSet<QString>(units.begin(), units.end()).size(), units.size());
    // This is a selection: a unit missing from it may be in the table without failing the test.
    for (const char* used : {"AnsiString", "Forms", "Consiste", "Dbgeral", "Pesqlista", "Qrddlgs",
                             "Dadosgerrel", "Geral", "Sobre", "Pkg_ksv71400"})
        QVERIFY2(units.contains(QString::fromLatin1(used)), used);
    // indexOf() gives -1 for a missing name, which would pass this comparison, but the loop above
    // has established that both are present.
    QVERIFY(units.indexOf(QStringLiteral("Consiste")) <
            units.indexOf(QStringLiteral("Dadosgerrel")));
}

void ModuleTest::firstLaunchCreatesAndShowsOneScreen()
{
    // Loading alone must not create the screen; only the launch does.
    QVERIFY(!Cli_ksv71400::boIdCriado);
    QCOMPARE(screensAlive(), 0);
    TfrmRatDespesa* screen = environment_.open();
    QVERIFY(screen);
    QVERIFY(Cli_ksv71400::boIdCriado);
    QCOMPARE(screensAlive(), 1);
    QVERIFY(screen->Window()->isVisible());
    QCOMPARE(screen->Caption(), rtl::AnsiString("Rateio de Despesas/Receitas"));
    // The launch has to put back the cursor it changed.
    QCOMPARE(vcl::Application()->Cursor(), vcl::crDefault);
}

void ModuleTest::laterLaunchShowsTheSameScreenUntouched()
{
    TfrmRatDespesa* first = environment_.open();
    // Both this date and the option below differ from a new screen's state, so a second launch
    // that set the filter up again would be noticed.
    QTest::keyClicks(first->depDtVenIni, QStringLiteral("01022026"));
    first->rbtListaCCusto->SetChecked(true);
    // Hidden so that the second launch has something to do: it must show the window again.
    first->Window()->hide();

    TfrmRatDespesa* second = environment_.open();
    // The same address, together with a count of one, shows that nothing was created anew.
    QCOMPARE(second, first);
    QCOMPARE(screensAlive(), 1);
    QVERIFY(second->Window()->isVisible());
    QCOMPARE(second->depDtVenIni->Text(), rtl::AnsiString("01/02/2026"));
    QVERIFY(second->rbtListaCCusto->Checked());
    QCOMPARE(vcl::Application()->Cursor(), vcl::crDefault);
}

void ModuleTest::cursorIsBusyWhileTheScreenIsCreated()
{
    CursorAtShow probe;
    // The filter goes on the application because the screen does not exist yet.
    qApp->installEventFilter(&probe);
    environment_.open();
    // The second launch takes the path that only shows the screen, and the cursor must be back to
    // normal after that one too.
    environment_.open();
    qApp->removeEventFilter(&probe);
    QVERIFY(!probe.seen.isEmpty());
    QCOMPARE(probe.seen.first(), vcl::crHourGlass);
    QCOMPARE(vcl::Application()->Cursor(), vcl::crDefault);
}

void ModuleTest::unloadFreesTheScreenAndEmptiesTheFilterState()
{
    TfrmRatDespesa* screen = environment_.open();
    {
        // While this object lives it answers the lookups in place of the dialog: 0001 for the
        // branch, 0100 for both cost centre and company. The codes need not exist, since the test
        // only needs lists that are not empty.
        Pesqlista::ScopedChooser chooser([](const Pesqlista::Lookup& lookup) {
            return std::optional<QList<rtl::AnsiString>>(QList<rtl::AnsiString>{
                lookup.keyField == rtl::AnsiString("CDFILIAL") ? rtl::AnsiString("0001")
                                                               : rtl::AnsiString("0100")});
        });
        // Clicked near the left edge, on the round mark, for the reason given at clickRadio() in
        // the load-cycle test.
        QTest::mouseClick(screen->rbtListaFilialRat, Qt::LeftButton, {}, QPoint(6, 8));
        QVERIFY(screen->rbtListaFilialRat->Checked());
        QVERIFY(screen->btnFilialRat->isEnabled());
        QTest::mouseClick(screen->btnFilialRat, Qt::LeftButton);
        QCOMPARE(environment_.messages().texts().join(u"|"), QString());
        QTest::mouseClick(screen->rbtListaCCusto, Qt::LeftButton, {}, QPoint(6, 8));
        QTest::mouseClick(screen->btnCCusto, Qt::LeftButton);
        QTest::mouseClick(screen->rbtListaEmp, Qt::LeftButton, {}, QPoint(6, 8));
        QTest::mouseClick(screen->btnEmpresa, Qt::LeftButton);
    }
    QCOMPARE(checksMessage(screen), QString()); // the three lists hold a code

    // Turns null when the unload deletes the screen. The plain pointer is left dangling by then
    // and is not used until the next launch assigns it.
    const QPointer<TfrmRatDespesa> old = screen;
    environment_.stop();
    QVERIFY(old.isNull());
    // A second life of the module within one test; cleanup() ends this one.
    QCOMPARE(environment_.start(), QString());
    QVERIFY(!Cli_ksv71400::boIdCriado);

    screen = environment_.open();
    QVERIFY(screen);
    // Clicking "Lista" empties the company list itself; its lookup, reached with "Todas" still
    // checked, shows what the list holds.
    QList<rtl::AnsiString> companiesHeld{rtl::AnsiString("(not asked)")};
    {
        // Records the codes the lookup is handed and returns no choice, so that looking does not
        // change the list. If the lookup is never called, the starting text stays and the
        // comparison below fails.
        Pesqlista::ScopedChooser chooser([&](const Pesqlista::Lookup& lookup) {
            companiesHeld = lookup.chosen;
            return std::optional<QList<rtl::AnsiString>>();
        });
        // The button is enabled by hand, as a disabled one would ignore the click.
        screen->btnEmpresa->SetEnabled(true);
        QTest::mouseClick(screen->btnEmpresa, Qt::LeftButton);
    }
    QCOMPARE(companiesHeld, QList<rtl::AnsiString>{});
    screen->rbtListaFilialRat->SetChecked(true);
    QCOMPARE(checksMessage(screen), QStringLiteral("Filial deve ser informada"));
    // Back to all branches, or the branch check would stop the run before the cost centre is
    // looked at.
    screen->rbtTodasFilialRat->SetChecked(true);
    screen->rbtListaCCusto->SetChecked(true);
    QCOMPARE(checksMessage(screen), QStringLiteral("Centro de custo deve ser informado"));
}

void ModuleTest::failedCreationLeavesNoFlagNoBusyCursorAndTriesAgain()
{
    // The application makes forms of classes that lack one the definition names: the form
    // factory fails.
    vcl::ClassRegistry classes = vcl::Classes();
    // Only the local copy loses the class; the registry behind vcl::Classes() keeps it and can be
    // handed back later.
    classes.Unregister("TBtnPesquisa");
    vcl::Application()->SetFormClasses(classes);
    // Puts the full registry back if a check below returns early or another exception leaves the
    // test.
    auto restoreClasses = qScopeGuard([] { vcl::Application()->SetFormClasses(vcl::Classes()); });
    bool failed = false;
    try {
        environment_.open();
    } catch (const vcl::EDefinitionError& e) {
        // The missing class must be named in the message, so a definition error with another cause
        // does not count.
        failed = e.message().contains(QStringLiteral("TBtnPesquisa"));
    }
    QVERIFY(failed);
    // A flag left set would make the next launch look for a screen that was never finished.
    QVERIFY(!Cli_ksv71400::boIdCriado);
    QCOMPARE(vcl::Application()->Cursor(), vcl::crDefault);
    QCOMPARE(screensAlive(), 0);

    // The registry is restored by hand at this point because the second launch needs it, so the
    // guard has nothing left to do.
    restoreClasses.dismiss();
    vcl::Application()->SetFormClasses(vcl::Classes());
    TfrmRatDespesa* screen = environment_.open();
    QVERIFY(screen);
    QVERIFY(Cli_ksv71400::boIdCriado);
    QCOMPARE(screensAlive(), 1);
}

QTEST_MAIN(ModuleTest)
#include "tst_module.moc"
