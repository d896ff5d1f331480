/*
 * Drives a loader with small fixture packages, whose units report their initialisation and
 * finalisation to the probe as texts such as "ChainBase init". Most tests load or unload something
 * and compare the probe's list, which shows what ran and in which order, together with the
 * loader's own list and counts. The probe's record is shared by the whole process and the loader
 * by the whole class, so both are reset around each test. Failures are compared by the text of the
 * package error, which is in Portuguese.
 */
#include "probe/Probe.h"
#include "rtl/PackageLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

// RTL_FIXTURE_DIR comes from the build and must be a string literal, since it is joined to the "/"
// at compile time. An empty folder gives the root of the fixtures.
QString fixtureFolder(const QString& folder)
{
    return QStringLiteral(RTL_FIXTURE_DIR "/") + folder;
}

// The message of the package error the action raises; empty when it raises none.
QString packageErrorOf(const std::function<void()>& action)
{
    // Other exception types are not caught here; they leave the helper and fail the test.
    try {
        action();
    } catch (const rtl::EPackageError& error) {
        return error.message();
    }
    return {};
}

} // namespace

class tst_PackageLoader : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void requiredPackagesLoadFirstAndOnce();
    void loadsAreCounted();
    void requiredPackagesAreReleasedInReverseOrder();
    void unloadListenersRunOnTheLastUnloadBeforeFinalize();
    void loadingAgainStartsFresh();
    void sharedUnitInitialisesOnceAndFinalisesWithTheBalancingCall();
    void failureLeavesNothingLoaded_data();
    void failureLeavesNothingLoaded();
    void unreadableFileIsAnError_data();
    void unreadableFileIsAnError();
    void aPackageForAnotherMachineIsToldSo();
    void failureKeepsWhatWasLoadedBefore();
    void failedInitialisationLeavesEveryUnitFresh();
    void unloadingAPackageNotLoadedIsAnError();
    void translationIsInstalledWhileLoaded();
    void packageKnowsItsOwnAddresses();

private:
    // A loader of the test's own: what it loads and the listeners it calls are no one else's.
    rtl::PackageLoader loader;
};

void tst_PackageLoader::initTestCase()
{
    // The path a new loader starts with: the program's own folder, then the package folder if the
    // variable is set. It can be seen only here, because initTestCase() runs before the first
    // init(), which replaces the path.
    QStringList expected{QCoreApplication::applicationDirPath()};
    if (const QString packageDirectory = qEnvironmentVariable("KSV_PACKAGE_DIR");
        !packageDirectory.isEmpty())
        expected.append(packageDirectory);
    QCOMPARE(loader.searchPath(), expected);
}

// Runs before each test function and again before each row of its data, so a test may count on an
// empty probe and the chain fixtures unless it sets another path.
void tst_PackageLoader::init()
{
    probe::clear();
    loader.setSearchPath({fixtureFolder(QStringLiteral("correctchain"))});
}

// Works from the end of the load order, where a package stands after those it requires. A package
// loaded twice takes two rounds, as each unload() takes back one load.
void tst_PackageLoader::cleanup()
{
    // A failed test must not leave its packages to the next one.
    while (!loader.loadedPackages().isEmpty())
        loader.unload(loader.loadedPackages().last());
}

void tst_PackageLoader::requiredPackagesLoadFirstAndOnce()
{
    // One call brings in three packages. The top has a count of 1 from this call, the others
    // theirs from being required.
    loader.load(QStringLiteral("_chain_top"));

    QCOMPARE(loader.loadedPackages(), (QStringList{"_chain_base", "_chain_middle", "_chain_top"}));
    QCOMPARE(probe::events(), (QStringList{"ChainBase init", "ChainMiddle init", "ChainTop init"}));
    // The bottom is required by the middle and by the top.
    QCOMPARE(loader.loadCount(QStringLiteral("_chain_base")), 2);
    QCOMPARE(loader.loadCount(QStringLiteral("_chain_middle")), 1);
    QCOMPARE(loader.loadCount(QStringLiteral("_chain_top")), 1);
}

void tst_PackageLoader::loadsAreCounted()
{
    loader.load(QStringLiteral("_chain_top"));
    loader.load(QStringLiteral("_chain_top"));
    QCOMPARE(loader.loadCount(QStringLiteral("_chain_top")), 2);
    // Still 2 and not 4: the second load raises the count of the package asked for and leaves
    // those of its requirements alone.
    QCOMPARE(loader.loadCount(QStringLiteral("_chain_base")), 2);
    probe::clear();

    // Takes the top from 2 to 1, so nothing may be finalised yet. The next call takes it to 0 and
    // lets go of the whole chain.
    loader.unload(QStringLiteral("_chain_top"));
    QCOMPARE(loader.loadedPackages(), (QStringList{"_chain_base", "_chain_middle", "_chain_top"}));
    QCOMPARE(probe::events(), QStringList{});

    loader.unload(QStringLiteral("_chain_top"));
    QCOMPARE(loader.loadedPackages(), QStringList{});
    QCOMPARE(probe::events(), (QStringList{"ChainTop fin", "ChainMiddle fin", "ChainBase fin"}));
}

void tst_PackageLoader::requiredPackagesAreReleasedInReverseOrder()
{
    // Initialised as base, side, wide, and so finalised as wide, side, base: a package goes before
    // those it requires, and these go in the reverse of their loading order.
    loader.load(QStringLiteral("_chain_wide"));
    QCOMPARE(probe::events(), (QStringList{"ChainBase init", "ChainSide init", "ChainWide init"}));
    probe::clear();

    loader.unload(QStringLiteral("_chain_wide"));
    QCOMPARE(probe::events(), (QStringList{"ChainWide fin", "ChainSide fin", "ChainBase fin"}));
    QCOMPARE(loader.loadedPackages(), QStringList{});
}

void tst_PackageLoader::unloadListenersRunOnTheLastUnloadBeforeFinalize()
{
    // Asks the loader about the package during the call, so the recorded text proves that a
    // listener can still look the package up at that moment.
    const int id = loader.addUnloadListener([this](const rtl::PackageModule& package) {
        probe::record(QStringLiteral("listener %1 %2")
                          .arg(package.name(), loader.isLoaded(package.name())
                                                   ? QStringLiteral("registered")
                                                   : QStringLiteral("gone")));
    });
    // The loader outlives this test, and a listener left behind by a failed comparison would add
    // its texts to later tests. After the removal further down, the guard calls this a second time
    // with an id already gone.
    const auto removeListener = qScopeGuard([&] { loader.removeUnloadListener(id); });
    loader.load(QStringLiteral("_chain_middle"));
    loader.load(QStringLiteral("_chain_middle"));
    probe::clear();

    loader.unload(QStringLiteral("_chain_middle"));
    QCOMPARE(probe::events(), QStringList{});
    loader.unload(QStringLiteral("_chain_middle"));
    // The listener and the finalisation alternate package by package. The base follows because the
    // middle held its only count, so listeners also hear of packages that nobody unloaded by name.
    QCOMPARE(probe::events(), (QStringList{"listener _chain_middle registered", "ChainMiddle fin",
                                           "listener _chain_base registered", "ChainBase fin"}));

    loader.removeUnloadListener(id);
    loader.load(QStringLiteral("_chain_base"));
    probe::clear();
    loader.unload(QStringLiteral("_chain_base"));
    QCOMPARE(probe::events(), QStringList{"ChainBase fin"});
}

void tst_PackageLoader::loadingAgainStartsFresh()
{
    loader.load(QStringLiteral("_chain_top"));
    loader.unload(QStringLiteral("_chain_top"));
    probe::clear();

    // After the complete unload this must be a first load again, with each unit initialised anew
    // and the package information read afresh.
    const rtl::PackageModule& top = loader.load(QStringLiteral("_chain_top"));

    QCOMPARE(probe::events(), (QStringList{"ChainBase init", "ChainMiddle init", "ChainTop init"}));
    QCOMPARE(top.name(), QStringLiteral("_chain_top"));
    QCOMPARE(top.fileName(), QDir(fixtureFolder(QStringLiteral("correctchain")))
                                 .absoluteFilePath(QStringLiteral("_chain_top.so")));
    QCOMPARE(top.info().requires_.size(), 2u);
}

void tst_PackageLoader::sharedUnitInitialisesOnceAndFinalisesWithTheBalancingCall()
{
    loader.setSearchPath({fixtureFolder(QStringLiteral("sharedunit"))});

    loader.load(QStringLiteral("_shared_left"));
    // SharedUnit is part of both packages but was initialised with the left one, so this load adds
    // to its count and initialises SharedRight alone.
    loader.load(QStringLiteral("_shared_right"));
    QCOMPARE(probe::events(),
             (QStringList{"SharedUnit init", "SharedLeft init", "SharedRight init"}));
    probe::clear();

    // The right package still holds SharedUnit, so its count falls from 2 to 1 and it is not
    // finalised.
    loader.unload(QStringLiteral("_shared_left"));
    QCOMPARE(probe::events(), QStringList{"SharedLeft fin"});
    loader.unload(QStringLiteral("_shared_right"));
    // The probe was not cleared since the first unload, so the list covers both; SharedUnit ends
    // with the call that takes its count to 0.
    QCOMPARE(probe::events(), (QStringList{"SharedLeft fin", "SharedRight fin", "SharedUnit fin"}));
    QCOMPARE(loader.loadedPackages(), QStringList{});
}

// Each row gives the search path, the package to ask for, the pieces that must all occur in the
// message, and the exact list of probe events. An empty list means that the load must fail before
// any unit runs.
void tst_PackageLoader::failureLeavesNothingLoaded_data()
{
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QString>("package");
    QTest::addColumn<QStringList>("messageParts");
    QTest::addColumn<QStringList>("events");

    const QString correctChain = fixtureFolder(QStringLiteral("correctchain"));
    const QString missingEntry = fixtureFolder(QStringLiteral("missingentry"));
    const QString brokenDependency = fixtureFolder(QStringLiteral("brokendependency"));
    const QString circular = fixtureFolder(QStringLiteral("circular"));
    const QString failingInit = fixtureFolder(QStringLiteral("failinginit"));

    // The message has to name both searched folders, each in quotes.
    QTest::newRow("missing file") << QStringList{correctChain, missingEntry}
                                  << QStringLiteral("_nowhere")
                                  << QStringList{"pacote \"_nowhere\"",
                                                 "\"_nowhere.so\" não foi encontrado",
                                                 '"' + correctChain + '"', '"' + missingEntry + '"'}
                                  << QStringList{};
    QTest::newRow("no search path")
        << QStringList{} << QStringLiteral("_chain_base")
        << QStringList{"\"_chain_base.so\"", "procuradas: nenhuma"} << QStringList{};
    // One fixture for each of the three entries, lacking just that one. The events stay empty even
    // for a missing Finalize, so the entries are checked before anything is initialised and not
    // first when unloading.
    for (const auto& [package, entry] :
         {std::pair{"_no_info_table", "GetPackageInfoTable"},
          std::pair{"_no_initialize", "Initialize"}, std::pair{"_no_finalize", "Finalize"}}) {
        QTest::addRow("missing %s", entry)
            << QStringList{missingEntry} << QString::fromLatin1(package)
            << QStringList{QStringLiteral("pacote \"%1\"").arg(package),
                           QStringLiteral("\"%1/%2.so\" não exporta a entrada \"%3\"")
                               .arg(QDir(missingEntry).absolutePath(), package, entry)}
            << QStringList{};
    }
    // A name that is a path would reach a file outside the package folders; each of these
    // names a package that is there, which the loader would open without the check.
    const QString correctBase = QDir(correctChain).absoluteFilePath(QStringLiteral("_chain_base"));
    const QStringList notAName{QStringLiteral("o nome não é o de um pacote")};
    QTest::newRow("absolute path")
        << QStringList{missingEntry} << correctBase
        << notAName + QStringList{'"' + correctBase + '"'} << QStringList{};
    QTest::newRow("up and over") << QStringList{missingEntry}
                                 << QStringLiteral("../correctchain/_chain_base") << notAName
                                 << QStringList{};
    // The path is the root of the fixtures, from which this name would lead straight to the
    // package file.
    QTest::newRow("a folder inside")
        << QStringList{fixtureFolder(QString())} << QStringLiteral("correctchain/_chain_base")
        << notAName << QStringList{};
    QTest::newRow("Windows separator")
        << QStringList{missingEntry} << QStringLiteral("..\\correctchain\\_chain_base") << notAName
        << QStringList{};
    QTest::newRow("dot dot") << QStringList{missingEntry} << QStringLiteral("..") << notAName
                             << QStringList{};
    // An empty name breaks the rule for names and must not end in a search for a file called
    // ".so".
    QTest::newRow("empty") << QStringList{missingEntry} << QString() << notAName << QStringList{};
    // The entry is there but returns null, which has a message of its own, apart from that of a
    // missing entry.
    QTest::newRow("null package information")
        << QStringList{missingEntry} << QStringLiteral("_null_info_table")
        << QStringList{"pacote \"_null_info_table\"", "não devolveu as informações do pacote"}
        << QStringList{};
    // The first requirement loads and initialises before the second turns out to be missing, so it
    // has to be finalised again on the way out. The message tells both the package asked for and
    // the step of the chain that broke.
    QTest::newRow("broken dependency")
        << QStringList{brokenDependency} << QStringLiteral("_broken_top")
        << QStringList{"pacote \"_broken_top\"",
                       "o pacote requerido \"_broken_absent\" não pôde ser carregado",
                       "\"_broken_top\" requer \"_broken_absent\"",
                       "\"_broken_absent.so\" não foi encontrado"}
        << QStringList{"BrokenPresent init", "BrokenPresent fin"};
    // No events, as neither package can be initialised before the other.
    QTest::newRow("circular")
        << QStringList{circular} << QStringLiteral("_circle_a")
        << QStringList{"pacote \"_circle_a\"",
                       "\"_circle_a\" requer \"_circle_b\", que requer \"_circle_a\"",
                       "requisição circular"}
        << QStringList{};
    QTest::newRow("requires itself")
        << QStringList{circular} << QStringLiteral("_circle_self")
        << QStringList{"\"_circle_self\" requer \"_circle_self\"", "requisição circular"}
        << QStringList{};
    // The third initialisation throws. The unit that threw is finalised too, then the one before
    // it, then the required package; the unit after it, FailLast, was never reached and does not
    // appear.
    QTest::newRow("failing initialisation")
        << QStringList{failingInit} << QStringLiteral("_failing")
        << QStringList{"pacote \"_failing\"", "inicialização falhou: recurso indisponível"}
        << QStringList{"FailingDependency init", "FailFirst init", "FailThrowing init",
                       "FailThrowing fin",       "FailFirst fin",  "FailingDependency fin"};
}

void tst_PackageLoader::failureLeavesNothingLoaded()
{
    QFETCH(QStringList, folders);
    QFETCH(QString, package);
    QFETCH(QStringList, messageParts);
    QFETCH(QStringList, events);
    loader.setSearchPath(folders);

    // The second attempt finds the loader, and every unit count, as the first one did.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        // Cleared for each attempt, since the events are compared as a whole. A unit count left
        // over from the first attempt would show in the second as a missing "init".
        probe::clear();
        const QString message = packageErrorOf([&] { loader.load(package); });

        QVERIFY2(!message.isEmpty(), "the load did not fail");
        for (const QString& part : messageParts)
            QVERIFY2(message.contains(part), qPrintable(message + " lacks: " + part));
        QCOMPARE(probe::events(), events);
        QCOMPARE(loader.loadedPackages(), QStringList{});
        // Asked by the given name as well, so even a name that was refused must get a plain
        // answer.
        QVERIFY(!loader.isLoaded(package));
    }
}

void tst_PackageLoader::unreadableFileIsAnError_data()
{
    QTest::addColumn<QString>("copyOf"); // a package file to copy under the name, or none
    QTest::addColumn<QString>("junkFile");
    QTest::addColumn<QString>("messagePart");

    QTest::newRow("package file") << QString() << QStringLiteral("_junk.so")
                                  << QStringLiteral("_junk.so\" não pôde ser aberto");
    // Here the package file is a good one, copied as _junk.so, and the junk is the language file
    // beside it. The load must still fail as a whole and not go on without the translation.
    QTest::newRow("language file")
        << fixtureFolder(QStringLiteral("translation/_translated.so")) << QStringLiteral("_junk.qm")
        << QStringLiteral("arquivo de idioma");
}

void tst_PackageLoader::unreadableFileIsAnError()
{
    QFETCH(QString, copyOf);
    QFETCH(QString, junkFile);
    QFETCH(QString, messagePart);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // In the first row there is nothing to copy, and the junk below is itself the _junk.so.
    if (!copyOf.isEmpty())
        QVERIFY(QFile::copy(copyOf, folder.filePath(QStringLiteral("_junk.so"))));
    QFile junk(folder.filePath(junkFile));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("not what its name says");
    // Closing writes out the buffered text before the loader reads the file.
    junk.close();
    loader.setSearchPath({folder.path()});

    const QString message = packageErrorOf([&] { loader.load(QStringLiteral("_junk")); });

    QVERIFY2(message.contains(QStringLiteral("pacote \"_junk\"")), qPrintable(message));
    QVERIFY2(message.contains(messagePart), qPrintable(message));
    QCOMPARE(loader.loadedPackages(), QStringList{});
}

// The same file with the ELF machine of another processor (the header's e_machine, 2 bytes at
// offset 18): the dynamic linker would say "wrong ELF class" or "No such file or directory".
void tst_PackageLoader::aPackageForAnotherMachineIsToldSo()
{
    // Works on a copy in a folder of its own, so the fixture the other tests load stays as it is.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString copy = folder.filePath(QStringLiteral("_chain_base.so"));
    QVERIFY(QFile::copy(fixtureFolder(QStringLiteral("correctchain/_chain_base.so")), copy));
    QFile file(copy);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek(18));
    quint16 machine = 0;
    // Reading moves the position on to 20, which is why the file is set back to 18 before writing.
    // The value has the processor's own byte order, which is also that of a package built for it.
    QCOMPARE(file.read(reinterpret_cast<char*>(&machine), 2), qint64(2));
#if defined(__aarch64__)
    const QString names = QStringLiteral("(x86-64), não para esta (AArch64)");
    // The number must belong to a processor other than the one running the test; on AArch64 that
    // is x86-64, elsewhere the reverse.
    const quint16 other = 62; // EM_X86_64
#else
    QCOMPARE(machine, quint16(62)); // the build machine this test knows the name of
    const QString names = QStringLiteral("(AArch64), não para esta (x86-64)");
    const quint16 other = 183; // EM_AARCH64
#endif
    QVERIFY(file.seek(18));
    QCOMPARE(file.write(reinterpret_cast<const char*>(&other), 2), qint64(2));
    // The change has to be on disk before the loader opens the file.
    file.close();
    loader.setSearchPath({folder.path()});

    const QString message = packageErrorOf([&] { loader.load(QStringLiteral("_chain_base")); });

    // The whole text is compared here, not just parts: on x86-64 it ends in "outra máquina
    // (AArch64), não para esta (x86-64)."
    QCOMPARE(message,
             QStringLiteral("Não foi possível carregar o pacote \"_chain_base\": o arquivo "
                            "\"%1\" não pôde ser aberto: é um pacote para outra máquina "
                            "%2.")
                 .arg(QFileInfo(copy).absoluteFilePath(), names));
    QCOMPARE(loader.loadedPackages(), QStringList{});
}

void tst_PackageLoader::failureKeepsWhatWasLoadedBefore()
{
    loader.setSearchPath({fixtureFolder(QStringLiteral("brokendependency"))});
    // Loaded by the test itself, so the failing load of _broken_top must give back what it took of
    // this package and no more.
    loader.load(QStringLiteral("_broken_present"));

    QVERIFY(!packageErrorOf([&] { loader.load(QStringLiteral("_broken_top")); }).isEmpty());

    QCOMPARE(loader.loadedPackages(), QStringList{"_broken_present"});
    QCOMPARE(loader.loadCount(QStringLiteral("_broken_present")), 1);
    // The probe was last cleared in init(), so the list spans both loads: one initialisation, no
    // second one and no finalisation.
    QCOMPARE(probe::events(), QStringList{"BrokenPresent init"});
}

void tst_PackageLoader::failedInitialisationLeavesEveryUnitFresh()
{
    loader.setSearchPath({fixtureFolder(QStringLiteral("failinginit"))});
    QVERIFY(!packageErrorOf([&] { loader.load(QStringLiteral("_failing")); }).isEmpty());
    // Lets the same package succeed the second time. The setting lives in the probe for the whole
    // process, so the guard puts it back for whichever test comes next.
    probe::setInitialisationFails(false);
    const auto failAgain = qScopeGuard([] { probe::setInitialisationFails(true); });
    probe::clear();

    loader.load(QStringLiteral("_failing"));

    // Neither the unit that threw nor the one never reached kept a count from the failed load.
    QCOMPARE(probe::events(), (QStringList{"FailingDependency init", "FailFirst init",
                                           "FailThrowing init", "FailLast init"}));
}

void tst_PackageLoader::unloadingAPackageNotLoadedIsAnError()
{
    // A package that was never loaded and, below, one loaded and fully unloaded must both be
    // refused: an unload too many is an error and is not passed over in silence.
    QCOMPARE(packageErrorOf([&] { loader.unload(QStringLiteral("_chain_top")); }),
             QStringLiteral("O pacote \"_chain_top\" não está carregado."));

    loader.load(QStringLiteral("_chain_top"));
    loader.unload(QStringLiteral("_chain_top"));
    QVERIFY(!packageErrorOf([&] { loader.unload(QStringLiteral("_chain_top")); }).isEmpty());
}

void tst_PackageLoader::translationIsInstalledWhileLoaded()
{
    loader.setSearchPath({fixtureFolder(QStringLiteral("translation"))});
    // Looks the text up anew at each call, as the answer changes with the installed translators.
    // Qt returns the source text when none of them knows it, so "Greeting" stands for no
    // translation.
    const auto greeting = [] {
        return QCoreApplication::translate("TranslatedFixture", "Greeting");
    };
    QCOMPARE(greeting(), QStringLiteral("Greeting"));

    loader.load(QStringLiteral("_translated"));
    // Loaded twice so that the first unload leaves a count of 1, at which the translation must
    // stay; it goes with the last unload.
    loader.load(QStringLiteral("_translated"));
    QCOMPARE(greeting(), QStringLiteral("Olá"));
    loader.unload(QStringLiteral("_translated"));
    QCOMPARE(greeting(), QStringLiteral("Olá"));

    loader.unload(QStringLiteral("_translated"));
    QCOMPARE(greeting(), QStringLiteral("Greeting"));
}

void tst_PackageLoader::packageKnowsItsOwnAddresses()
{
    const rtl::PackageModule& top = loader.load(QStringLiteral("_chain_top"));
    const rtl::PackageModule* base = loader.find(QStringLiteral("_chain_base"));
    QVERIFY(base);
    void* topInitialize = loader.entry(QStringLiteral("_chain_top"), "Initialize");
    void* baseInitialize = loader.entry(QStringLiteral("_chain_base"), "Initialize");
    QVERIFY(topInitialize);
    QVERIFY(baseInitialize);
    QVERIFY(topInitialize != baseInitialize);

    // Both a function and the data of the package information count as the package's own, while an
    // entry of a package it requires does not.
    QVERIFY(top.contains(topInitialize));
    QVERIFY(top.contains(&top.info()));
    QVERIFY(!top.contains(baseInitialize));
    QCOMPARE(loader.packageContaining(baseInitialize), base);
    QCOMPARE(loader.packageContaining(&top.info()), &top);
    // Static, so that its address lies in the test program itself, which belongs to no package;
    // the answer is then null.
    static const int ownData = 0;
    QCOMPARE(loader.packageContaining(&ownData), nullptr);

    // The probe's symbol is reachable from the package's file, but it is not the package's own.
    QCOMPARE(loader.entry(QStringLiteral("_chain_top"), "_ZN5probe6recordERK7QString"), nullptr);
    QCOMPARE(loader.entry(QStringLiteral("_chain_top"), "IniProc"), nullptr);
    loader.unload(QStringLiteral("_chain_top"));
    // For a package no longer loaded the answer is null, not a package error as with unload().
    QCOMPARE(loader.entry(QStringLiteral("_chain_top"), "Initialize"), nullptr);
}

// Creates a QCoreApplication without any GUI, which the program's folder and the translations in
// these tests depend on.
QTEST_GUILESS_MAIN(tst_PackageLoader)
#include "tst_packageloader.moc"
