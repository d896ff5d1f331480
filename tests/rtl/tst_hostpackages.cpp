#include "rtl/PackageLoader.h"

#include <QDir>
#include <QTest>

#include <algorithm>

// The host's own packages, loaded from the package folder by their own package information.
class tst_HostPackages : public QObject {
    Q_OBJECT

private slots:
    void baseScreenPackageLoadsTheFrameworkFirst();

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
    QStringList loaded = order;
    loaded.sort();
    QCOMPARE(loaded, (QStringList{"_db", "_frm", "_gul", "_qr", "_rtl", "_vcl"}));
    QCOMPARE(order.last(), QStringLiteral("_frm"));
    QCOMPARE(frm.fileName(), QDir(packageDirectory).absoluteFilePath(QStringLiteral("_frm.so")));
    // Every package after what it requires, and counted once for each package requiring it.
    for (const QString& name : order) {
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

    void* frmInitialize = loader.entry(QStringLiteral("_frm"), "Initialize");
    void* rtlInitialize = loader.entry(QStringLiteral("_rtl"), "Initialize");
    QVERIFY(frmInitialize && rtlInitialize && frmInitialize != rtlInitialize);
    QCOMPARE(loader.packageContaining(frmInitialize), &frm);
    QCOMPARE(loader.packageContaining(rtlInitialize), loader.find(QStringLiteral("_rtl")));

    loader.unload(QStringLiteral("_frm"));
    QCOMPARE(loader.loadedPackages(), QStringList{});
}

QTEST_MAIN(tst_HostPackages)
#include "tst_hostpackages.moc"
