/*
 * Loads real packages from the folder named by KSV_PACKAGE_DIR and checks them against the
 * requirements and unit tables they carry themselves. One test follows a single load through
 * order, counts, entry addresses and the final unload; the other runs once per package and
 * compares its unit table with those of the packages it requires. Both work on the process-wide
 * loader, so each has to unload what it loaded before the next begins.
 */
#include "rtl/PackageLoader.h"

#include <QDir>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>

// The host's own packages, loaded from the package folder by their own package information.
class tst_HostPackages : public QObject {
    Q_OBJECT

private slots:
    void baseScreenPackageLoadsTheFrameworkFirst();
    void unitTablesHoldTheRequiredPackagesUnitsFirst_data();
    void unitTablesHoldTheRequiredPackagesUnitsFirst();

private:
    rtl::PackageLoader& loader = rtl::PackageLoader::instance();
};

void tst_HostPackages::baseScreenPackageLoadsTheFrameworkFirst()
{
    const QString packageDirectory = qEnvironmentVariable("KSV_PACKAGE_DIR");
    QVERIFY2(!packageDirectory.isEmpty(), "KSV_PACKAGE_DIR names no package folder");
    loader.setSearchPath({packageDirectory});

    const rtl::PackageModule& frm = loader.load(QStringLiteral("_frm"));

    const QStringList order = loader.loadedPackages();
    // Sorted in a copy: the set of packages is fixed, but their order is free as long as
    // requirements come first and _frm last.
    QStringList loaded = order;
    loaded.sort();
    QCOMPARE(loaded, (QStringList{"_db", "_frm", "_gul", "_qr", "_rtl", "_vcl"}));
    QCOMPARE(order.last(), QStringLiteral("_frm"));
    QCOMPARE(frm.fileName(), QDir(packageDirectory).absoluteFilePath(QStringLiteral("_frm.so")));
    // Every package after what it requires, and counted once for each package requiring it.
    for (const QString& name : order) {
        // _frm starts at 1 for the explicit load() above. The others owe their count to the
        // packages requiring them, so one required by three others must stand at 3.
        int requiredBy = name == QStringLiteral("_frm") ? 1 : 0;
        for (const QString& other : order) {
            const auto requires_ = loader.find(other)->info().requires_;
            requiredBy += int(std::count_if(requires_.begin(), requires_.end(), [&](const char* r) {
                return name == QLatin1String(r);
            }));
        }
        QCOMPARE(loader.loadCount(name), requiredBy);
        for (const char* required : loader.find(name)->info().requires_)
            QVERIFY2(order.indexOf(QLatin1String(required)) < order.indexOf(name),
                     qPrintable(name + " loaded before " + required));
    }

    // Both packages export this name, and each lookup must give the address in its own file.
    void* frmInitialize = loader.entry(QStringLiteral("_frm"), "Initialize");
    void* rtlInitialize = loader.entry(QStringLiteral("_rtl"), "Initialize");
    QVERIFY(frmInitialize && rtlInitialize && frmInitialize != rtlInitialize);
    QCOMPARE(loader.packageContaining(frmInitialize), &frm);
    QCOMPARE(loader.packageContaining(rtlInitialize), loader.find(QStringLiteral("_rtl")));

    // A single call must release the whole chain, which also leaves the shared loader empty for
    // the next test.
    loader.unload(QStringLiteral("_frm"));
    QCOMPARE(loader.loadedPackages(), QStringList{});
}

void tst_HostPackages::unitTablesHoldTheRequiredPackagesUnitsFirst_data()
{
    QTest::addColumn<QString>("package");
    for (const char* package : {"_db", "_vcl", "_qr", "_gul", "_frm", "_ksv", "_lib"})
        QTest::newRow(package) << QString::fromLatin1(package);
}

// Each table lists the units of every package the package requires, and those before its own.
void tst_HostPackages::unitTablesHoldTheRequiredPackagesUnitsFirst()
{
    QFETCH(QString, package);
    loader.setSearchPath({qEnvironmentVariable("KSV_PACKAGE_DIR")});
    // Works on loaded packages only, as the result of find() is used unchecked.
    const auto unitsOf = [this](const QString& name) {
        QStringList units;
        for (const rtl::UnitEntry& unit : loader.find(name)->info().units)
            units << QString::fromLatin1(unit.name);
        return units;
    };
    loader.load(package);
    // A failing QVERIFY2 returns from the test at once; the guard still unloads the package.
    const auto unload = qScopeGuard([&] { loader.unload(package); });

    const QStringList units = unitsOf(package);
    QStringList requiredUnits;
    for (const char* required : loader.find(package)->info().requires_)
        requiredUnits << unitsOf(QString::fromLatin1(required));
    // The first unit that no required package has. With units A, B, C and required A, B it stands
    // at index 2, so A and B pass, while a required unit after C would fail. If there is no such
    // unit it is the end, and position no longer matters.
    const auto own = std::find_if(units.begin(), units.end(), [&](const QString& unit) {
        return !requiredUnits.contains(unit);
    });
    for (const QString& unit : requiredUnits)
        QVERIFY2(units.indexOf(unit) >= 0 && units.indexOf(unit) < own - units.begin(),
                 qPrintable(unit + " of a required package, in " + units.join(u' ')));
}

QTEST_MAIN(tst_HostPackages)
#include "tst_hostpackages.moc"
