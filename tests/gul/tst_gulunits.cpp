/*
 * Checks that the units' initialization and finalization balance, first by calling them directly
 * and then through the package loader. What counts as initialized is read from outside: classes in
 * the registry, the signed-in values of Gulvira and the chooser held by Pesqlista. All of these
 * are global to the process, so each case has to leave them undone for the next.
 */
#include "gul/GulUnits.h"
#include "gul/Gulvira.h"
#include "gul/ListChooserDialog.h"
#include "gul/Pesqlista.h"
#include "rtl/PackageLoader.h"
#include "vcl/ClassRegistry.h"

#include <QTest>

using rtl::AnsiString;

namespace {

const QList<QByteArray> kClasses{"TMessages", "TADOIBQuery", "TADOIBStringField", "TNetConnection"};

void initializeAll()
{
    for (const rtl::UnitEntry& unit : gul::Units())
        unit.initialization();
}

// Runs the finalizations in the reverse of the initialization order. The list is held in a local
// so that both iterators come from the same one.
void finalizeAll()
{
    const auto units = gul::Units();
    for (auto unit = units.rbegin(); unit != units.rend(); ++unit)
        unit->finalization();
}

// Each comparison adds 0 or 1, so the result is 0 with nothing registered and kClasses.size() with
// everything, and a partial registration shows as a number between.
int registeredClasses()
{
    int count = 0;
    for (const QByteArray& name : kClasses)
        count += vcl::FindClass(name) != nullptr;
    return count;
}

bool dialogIsTheChooser()
{
    using Dialog = std::optional<QList<AnsiString>> (*)(const Pesqlista::Lookup&);
    // SetChooser() hands back the chooser it replaces, so looking at the current one means taking
    // it out and putting it back.
    Pesqlista::Chooser current = Pesqlista::SetChooser(nullptr);
    // target() gives null when the function holds another type, such as the lambda a test sets.
    // Its pointer leads into current, so the comparison must come before current is moved away.
    const Dialog* dialog = current.target<Dialog>();
    const bool isDialog = dialog && *dialog == &gul::ChooseInListDialog;
    Pesqlista::SetChooser(std::move(current));
    return isDialog;
}

} // namespace

class tst_GulUnits : public QObject {
    Q_OBJECT

private slots:
    void onlyTheBalancingFinalisationUndoesTheUnits();
    void thePackageRegistersItsClassesAfterTheToolkitStarts();
};

void tst_GulUnits::onlyTheBalancingFinalisationUndoesTheUnits()
{
    QCOMPARE(registeredClasses(), 0);
    initializeAll();
    QCOMPARE(registeredClasses(), kClasses.size());
    Gulvira::SetSignedIn({AnsiString("JOAO"), AnsiString("0002"), true});
    Pesqlista::SetChooser([](const Pesqlista::Lookup&) { return std::nullopt; });

    // Two initializations against one finalization leave one outstanding, so everything must still
    // be in place. Only the second finalizeAll() below brings the balance to zero.
    initializeAll();
    finalizeAll();
    QCOMPARE(registeredClasses(), kClasses.size());
    QCOMPARE(Gulvira::Operador(), AnsiString("JOAO"));
    QCOMPARE(Gulvira::FiliProc(), AnsiString("0002"));
    QVERIFY(Gulvira::ModuFili());
    QVERIFY(!dialogIsTheChooser());

    finalizeAll();
    QCOMPARE(registeredClasses(), 0);
    QCOMPARE(Gulvira::Operador(), AnsiString());
    QCOMPARE(Gulvira::FiliProc(), AnsiString());
    QVERIFY(!Gulvira::ModuFili());
    QVERIFY(dialogIsTheChooser());
}

void tst_GulUnits::thePackageRegistersItsClassesAfterTheToolkitStarts()
{
    rtl::PackageLoader& loader = rtl::PackageLoader::instance();
    const rtl::PackageModule& gul = loader.load(QStringLiteral("_gul"));
    QCOMPARE(registeredClasses(), kClasses.size());

    QStringList units;
    for (const rtl::UnitEntry& unit : gul.info().units)
        units.append(QString::fromLatin1(unit.name));
    // indexOf() gives -1 for a missing unit, which would pass as being earlier; the first
    // condition rules that out.
    QVERIFY2(units.indexOf("Forms") >= 0 && units.indexOf("Forms") < units.indexOf("Consiste"),
             qPrintable(units.join(' ')));
    QStringList contains;
    for (const char* unit : gul.info().contains)
        contains.append(QString::fromLatin1(unit));
    for (const char* unit :
         {"Consiste", "Gulvira", "Gul_msg", "Dbgeral", "Pesqlista", "Adoibquery", "Netconnection"})
        QVERIFY2(contains.contains(QString::fromLatin1(unit)), unit);

    loader.unload(QStringLiteral("_gul"));
    QCOMPARE(registeredClasses(), 0);
}

QTEST_MAIN(tst_GulUnits)
#include "tst_gulunits.moc"
