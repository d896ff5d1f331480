// The module loaded, used and unloaded again and again in one process, as a host that opens and
// closes it all day does: every cycle must leave nothing behind and the memory must not grow.
// KSV_LOAD_CYCLES sets the number of cycles (default 30, at least 15: the memory is compared from
// the tenth on).
#include "MemoryInUse.h"
#include "ModuleCycle.h"

#include "rtl/PackageLoader.h"

#include <QApplication>
#include <QPixmapCache>
#include <QTest>

#include <algorithm>

namespace {

constexpr int kDefaultCycles = 30;
constexpr int kBaselineCycle = 10;
// The figures of one cycle can hold a block that is on its way out (a buffer of the last export, a
// table Qt rebuilds): each end of the comparison takes the least of this many cycles in a row, so
// one passing block does not count as growth while a screen kept every cycle still does.
constexpr int kSamples = 3;
// The heap may differ by this much between the tenth and the last cycle: what the allocator's and
// Qt's tables settle to (about 25 KiB over 400 cycles), far below what one screen left alive
// would add every cycle.
constexpr std::size_t kHeapTolerance = 256 * 1024;
// The resident set is coarser (whole pages, the allocator's free lists).
constexpr std::size_t kResidentTolerance = 4 * 1024 * 1024;

int cycleCount()
{
    bool ok = false;
    const int cycles = qEnvironmentVariableIntValue("KSV_LOAD_CYCLES", &ok);
    return ok ? std::max(cycles, kBaselineCycle + 2 * kSamples - 1) : kDefaultCycles;
}

// The offscreen platform says so for every window shown; thousands of them would push the
// figures past Qt Test's limit of messages.
QtMessageHandler platformHandler = nullptr;
void withoutPlatformNotices(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.startsWith(QLatin1String("This plugin does not support")))
        return;
    platformHandler(type, context, text);
}

} // namespace

class LoadCyclesTest : public QObject {
    Q_OBJECT

public:
    LoadCyclesTest()
    {
        // Qt Test ends a test function after five minutes; a long run takes longer.
        if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT"))
            qputenv("QTEST_FUNCTION_TIMEOUT",
                    QByteArray::number(std::max(300, 2 * cycleCount()) * 1000));
    }

private Q_SLOTS:
    void initTestCase();
    void cyclesLeaveNothingBehindAndMemoryDoesNotGrow_data();
    void cyclesLeaveNothingBehindAndMemoryDoesNotGrow();
};

void LoadCyclesTest::initTestCase()
{
    platformHandler = qInstallMessageHandler(&withoutPlatformNotices);
    // Qt's pixmap cache keeps the pixmaps of every icon and styled frame it drew, keyed by the
    // icon's identity, up to its limit (10 MiB), and drops them on a timer of the event loop,
    // which barely runs here. Each new screen has new icons, so the cache would grow by about
    // 20 KiB a cycle up to its limit and hide what the packages themselves keep.
    QPixmapCache::setCacheLimit(0);
}

void LoadCyclesTest::cyclesLeaveNothingBehindAndMemoryDoesNotGrow_data()
{
    QTest::addColumn<bool>("closeFirst");
    QTest::newRow("screen closed") << true;
    // As a host that ends while the screen is open: the unload frees it.
    QTest::newRow("screen left open") << false;
}

void LoadCyclesTest::cyclesLeaveNothingBehindAndMemoryDoesNotGrow()
{
    QFETCH(bool, closeFirst);
    const auto ending = closeFirst ? ModuleCycle::Ending::CloseTheScreen
                                   : ModuleCycle::Ending::UnloadWithTheScreenOpen;
    const ModuleCycle::Parameters expected{
        {"DATVENIN", "01/01/2024"}, {"DATVENFIN", "31/12/2024"}, {"CDEMPRESA", "_01__03_"},
        {"CDFILILANC", "T"},        {"CENTCUST", "_0200_"},      {"STATUS", "D"},
    };
    QVERIFY(rtl::PackageLoader::instance().loadedPackages().isEmpty());
    QVERIFY(QApplication::allWidgets().isEmpty());

    const int cycles = cycleCount();
    ModuleCycle cycle;
    QList<MemoryInUse> first;
    QList<MemoryInUse> closing;
    QByteArray firstExport;
    for (int number = 1; number <= cycles; ++number) {
        const QString fault = cycle.run(ending);
        const QByteArray where = "cycle " + QByteArray::number(number) + ": ";
        QVERIFY2(fault.isEmpty(), (where + fault.toUtf8()).constData());
        QCOMPARE(cycle.parameters(), expected);
        if (number == 1)
            firstExport = cycle.exported();
        QCOMPARE(cycle.exported(), firstExport);
        const QStringList left = cycle.leftBehind();
        QVERIFY2(left.isEmpty(), (where + left.join(u"; ").toUtf8()).constData());
        if (number >= kBaselineCycle && number < kBaselineCycle + kSamples)
            first << MemoryInUse::now();
        if (number > cycles - kSamples)
            closing << MemoryInUse::now();
    }
    const MemoryInUse baseline = MemoryInUse::least(first);
    const MemoryInUse last = MemoryInUse::least(closing);
    // The test report lists the test database's five companies under their labels.
    const QList<QByteArray> lines = firstExport.split('\n');
    QCOMPARE(lines.size(), 7); // the labels, five rows, nothing after the last line end
    QCOMPARE(lines.first(), QByteArray("\xEF\xBB\xBF"
                                       "Empresa;Nome\r"));
    QVERIFY2(lines.at(5).startsWith("05;"), lines.at(5).constData());
    qInfo("least after cycles %d-%d: %s; after cycles %d-%d: %s", kBaselineCycle,
          kBaselineCycle + kSamples - 1, qPrintable(baseline.toString()), cycles - kSamples + 1,
          cycles, qPrintable(last.toString()));

    const std::size_t heapGrowth = MemoryInUse::growth(baseline.heapBytes, last.heapBytes);
    QVERIFY2(heapGrowth <= kHeapTolerance,
             qPrintable(QStringLiteral("the heap grew by %1 bytes").arg(heapGrowth)));
    if (MemoryInUse::heapFromSanitizer())
        return; // the sanitizer's quarantine holds freed blocks resident on purpose
    const std::size_t residentGrowth =
        MemoryInUse::growth(baseline.residentBytes, last.residentBytes);
    QVERIFY2(residentGrowth <= kResidentTolerance,
             qPrintable(QStringLiteral("the resident set grew by %1 bytes").arg(residentGrowth)));
}

QTEST_MAIN(LoadCyclesTest)
#include "tst_loadcycles.moc"
