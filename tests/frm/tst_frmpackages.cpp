/*
 * Loads the packages _frm, _ksv and _lib through the shared package loader and checks what a load
 * brings in and what an unload takes away. The loader, the application object and the report
 * directory are common to the whole process, so each test that loads a package also unloads it,
 * and a package left loaded would change what the next test sees. Whatever is read from a loaded
 * package is used or copied before its unload.
 */
#include "frm/Dadosgerrel.h"
#include "frm/ReportDirectory.h"
#include "ksv/Sobre.h"
#include "rtl/PackageLoader.h"
#include "vcl/ClassRegistry.h"
#include "vcl/RecordingPresenter.h"
#include "vcl/TApplication.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>

#include <memory>

namespace {

// fromLatin1 copies the characters, so the list stays usable after the package that holds the
// names is unloaded.
QStringList namesOf(std::span<const char* const> names)
{
    QStringList list;
    for (const char* name : names)
        list << QString::fromLatin1(name);
    return list;
}

QStringList unitNames(const rtl::PackageInfo& info)
{
    QStringList names;
    for (const rtl::UnitEntry& unit : info.units)
        names << QString::fromLatin1(unit.name);
    return names;
}

} // namespace

// The packages of the base report screen and of the module family, loaded as the host loads
// them.
class TestFrmPackages : public QObject {
    Q_OBJECT

private slots:
    void baseScreenStandsAloneWhileItsPackageIsLoaded();
    void reportDirectoryReturnsToItsDefaultWithThePackage();
    void packagesCarryTheirUnitsAfterWhatTheyRequire_data();
    void packagesCarryTheirUnitsAfterWhatTheyRequire();
    void aboutTextGivesTitleAndVersion();

private:
    rtl::PackageLoader& loader_ = rtl::PackageLoader::instance();
};

void TestFrmPackages::baseScreenStandsAloneWhileItsPackageIsLoaded()
{
    loader_.load(QStringLiteral("_frm"));
    auto recorder = std::make_unique<vcl::RecordingPresenter>();
    // The move below hands the presenter over, so this plain pointer is the only way left to read
    // what was recorded.
    const vcl::RecordingPresenter* messages = recorder.get();
    vcl::Application()->SetPresenter(std::move(recorder));
    const vcl::ClassEntry* entry = vcl::FindClass("TfrmDadosGerRel");
    QVERIFY(entry);
    // Compares the addresses of the meta-objects, which a different class registered under the
    // same name would not pass.
    QCOMPARE(entry->metaObject, &frm::TfrmDadosGerRel::staticMetaObject);

    // Without a report code there is nothing to list and nothing to tell.
    frm::TfrmDadosGerRel* screen = nullptr;
    vcl::Application()->CreateForm(frm::TfrmDadosGerRel::staticMetaObject, screen);
    QVERIFY(screen);
    QCOMPARE(screen->cbbReportNames->count(), 0);
    QVERIFY(!screen->btnVisualizar->isEnabled());
    QVERIFY(messages->messages().isEmpty());
    // These four entries are held by the component, not shown to the user: the recorder above must
    // still be empty.
    QCOMPARE(screen->msgPadrao->Messages().size(), 4);
    // The form goes before its package, so no screen outlives the class registration that the
    // unload removes.
    vcl::Application()->FreeForm(screen);

    loader_.unload(QStringLiteral("_frm"));
    QVERIFY(!vcl::FindClass("TfrmDadosGerRel"));
}

// The default is checked before the load and again after the unload. The second check has meaning
// only because the directory was changed in between.
void TestFrmPackages::reportDirectoryReturnsToItsDefaultWithThePackage()
{
    const QString besideExecutable =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("reports"));
    QCOMPARE(frm::ReportDirectory(), besideExecutable);
    loader_.load(QStringLiteral("_frm"));
    frm::SetReportDirectory(QStringLiteral("/srv/relatorios"));
    QCOMPARE(frm::ReportDirectory(), QStringLiteral("/srv/relatorios"));
    loader_.unload(QStringLiteral("_frm"));
    QCOMPARE(frm::ReportDirectory(), besideExecutable);
}

// lastUnits must match the end of the unit list in exact order. The names in earlierUnits need
// only stand somewhere before that end, in any order.
void TestFrmPackages::packagesCarryTheirUnitsAfterWhatTheyRequire_data()
{
    QTest::addColumn<QString>("package");
    QTest::addColumn<QStringList>("required");
    QTest::addColumn<QStringList>("contains");
    QTest::addColumn<QStringList>("lastUnits");
    QTest::addColumn<QStringList>("earlierUnits");

    QTest::newRow("_frm") << "_frm" << QStringList{"_rtl", "_vcl", "_db", "_qr", "_gul"}
                          << QStringList{"Dadosgerrel"} << QStringList{"Dadosgerrel"}
                          << QStringList{"AnsiString", "Forms", "TParams", "Qrddlgs", "Gul_msg"};
    QTest::newRow("_ksv") << "_ksv" << QStringList{"_rtl", "_vcl"} << QStringList{"Geral", "Sobre"}
                          << QStringList{"Geral", "Sobre"} << QStringList{"AnsiString", "Forms"};
    QTest::newRow("_lib") << "_lib" << QStringList{"_rtl"} << QStringList{} << QStringList{}
                          << QStringList{"AnsiString"};
}

void TestFrmPackages::packagesCarryTheirUnitsAfterWhatTheyRequire()
{
    QFETCH(QString, package);
    QFETCH(QStringList, required);
    QFETCH(QStringList, contains);
    QFETCH(QStringList, lastUnits);
    QFETCH(QStringList, earlierUnits);

    // info is a reference to what the loader holds, so its names are copied into lists before the
    // unload and only the copies are compared.
    const rtl::PackageInfo& info = loader_.load(package).info();
    const QStringList requiredNames = namesOf(info.requires_);
    const QStringList containedNames = namesOf(info.contains);
    const QStringList units = unitNames(info);
    loader_.unload(package);

    QCOMPARE(requiredNames, required);
    QCOMPARE(containedNames, contains);
    // Cuts off as many units as lastUnits has: for _ksv the last two, Geral and Sobre. For _lib
    // the cut starts at the end of the list and gives an empty list, equal to the expected one.
    QCOMPARE(units.mid(units.size() - lastUnits.size()), lastUnits);
    // The units whose classes and application the package's own units use start before them.
    for (const QString& earlier : earlierUnits) {
        // indexOf gives -1 for a unit that is absent, so the lower bound catches a missing unit
        // and the upper one a unit that starts too late.
        const qsizetype index = units.indexOf(earlier);
        QVERIFY2(index >= 0 && index < units.size() - lastUnits.size(), qPrintable(earlier));
    }
}

void TestFrmPackages::aboutTextGivesTitleAndVersion()
{
    loader_.load(QStringLiteral("_ksv"));
    vcl::Application()->SetTitle(rtl::AnsiString::fromUnicode(QStringLiteral("Gestão KSV")));
    QCoreApplication::setApplicationVersion(QStringLiteral("2.4"));
    // The text is taken while title, version and package are in place, but compared after the
    // clean-up, because a failing QCOMPARE leaves the function at once and would skip it.
    const QString text = Sobre::AboutText();
    QCoreApplication::setApplicationVersion({});
    loader_.unload(QStringLiteral("_ksv"));
    QCOMPARE(text, QStringLiteral("Gestão KSV\nVersão 2.4"));
}

QTEST_MAIN(TestFrmPackages)
#include "tst_frmpackages.moc"
