// One screen that runs its report again and again, as a clerk's host does all day: the CSV export
// through its button and the file dialog, and the preview opened until its run ends and closed.
// What one run leaves must not pile up, and the previews once closed must leave the host as it
// was before the first. The process sets the C library and the style as ksv-host does; Qt's
// pixmap cache keeps its own default size, larger than the host's.
#include "MemoryInUse.h"
#include "ModuleCycle.h"
#include "SharedIconStyle.h"

#include "qr/FreedMemory.h"

#include <QTest>

#include <algorithm>

namespace {

constexpr int kExports = 60;
constexpr int kPreviews = 8;
// The first runs fill what is made once (the dialog's folder model, the fonts of the pages):
// the export's growth is measured from this run on.
constexpr int kBaselineRun = 10;
// Each end of a comparison takes the least of this many runs in a row, so that a block on its
// way out at one of them (a buffer of the last run, a table Qt rebuilds) is not counted.
constexpr int kSamples = 3;
// The heap may differ by this much from the tenth export to the last: what the allocator's and
// Qt's tables settle to. The icons of each file dialog, made anew for each, would add about
// 18 KiB an export to Qt's pixmap cache: 850 KiB over these.
constexpr std::size_t kExportHeapTolerance = 256 * 1024;
// After the last preview closed, over the level before the first: what the first run made
// once for good (the fonts of the page at its size, the frame's window list). A preview that
// stayed alive keeps its page's image, about 4 MiB.
constexpr std::size_t kPreviewHeapTolerance = 2 * 1024 * 1024;
// The resident set is coarser (whole pages, the allocator's free lists, the libraries' code
// that the first preview touched).
constexpr std::size_t kResidentTolerance = 5 * 1024 * 1024;

QByteArray grewBy(const char* what, std::size_t bytes)
{
    return QByteArray(what) + " grew by " + QByteArray::number(qulonglong(bytes)) + " bytes";
}

// The offscreen platform says so for every window shown; hundreds of them would push the figures
// past Qt Test's limit of messages.
QtMessageHandler platformHandler = nullptr;
void withoutPlatformNotices(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.startsWith(QLatin1String("This plugin does not support")))
        return;
    platformHandler(type, context, text);
}

} // namespace

class RepeatedRunsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void exportsInARowDoNotGrowTheHost();
    void closedPreviewsLeaveTheHostAsBefore();
};

void RepeatedRunsTest::initTestCase()
{
    platformHandler = qInstallMessageHandler(&withoutPlatformNotices);
    qr::KeepFreedMemoryReturnable();
    SharedIconStyle::install();
}

void RepeatedRunsTest::exportsInARowDoNotGrowTheHost()
{
    QList<MemoryInUse> first;
    QList<MemoryInUse> closing;
    ModuleCycle::Runs runs{ModuleCycle::Output::Csv, kExports, [&](int number) {
                               if (number >= kBaselineRun && number < kBaselineRun + kSamples)
                                   first << MemoryInUse::now();
                               if (number > kExports - kSamples)
                                   closing << MemoryInUse::now();
                           }};
    ModuleCycle cycle;
    const QString fault = cycle.run(ModuleCycle::Ending::CloseTheScreen, runs);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QVERIFY(cycle.exported().startsWith("\xEF\xBB\xBF"
                                        "Empresa;Nome\r\n"));
    QCOMPARE(first.size(), kSamples);
    QCOMPARE(closing.size(), kSamples);
    const MemoryInUse baseline = MemoryInUse::least(first);
    const MemoryInUse last = MemoryInUse::least(closing);
    qInfo("least after exports %d-%d: %s; after exports %d-%d: %s", kBaselineRun,
          kBaselineRun + kSamples - 1, qPrintable(baseline.toString()), kExports - kSamples + 1,
          kExports, qPrintable(last.toString()));

    const std::size_t heap = MemoryInUse::growth(baseline.heapBytes, last.heapBytes);
    QVERIFY2(heap <= kExportHeapTolerance, grewBy("the heap", heap).constData());
    if (MemoryInUse::heapFromSanitizer())
        return; // the sanitizer's quarantine holds freed blocks resident on purpose
    const std::size_t resident = MemoryInUse::growth(baseline.residentBytes, last.residentBytes);
    QVERIFY2(resident <= kResidentTolerance, grewBy("the resident set", resident).constData());
}

void RepeatedRunsTest::closedPreviewsLeaveTheHostAsBefore()
{
    MemoryInUse before;
    QList<MemoryInUse> closing;
    ModuleCycle::Runs runs{ModuleCycle::Output::Preview, kPreviews, [&](int number) {
                               if (number == 0)
                                   before = MemoryInUse::now();
                               if (number > kPreviews - kSamples)
                                   closing << MemoryInUse::now();
                           }};
    ModuleCycle cycle;
    const QString fault = cycle.run(ModuleCycle::Ending::CloseTheScreen, runs);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QCOMPARE(closing.size(), kSamples);
    const MemoryInUse last = MemoryInUse::least(closing);
    qInfo("before the first preview: %s; least after previews %d-%d closed: %s",
          qPrintable(before.toString()), kPreviews - kSamples + 1, kPreviews,
          qPrintable(last.toString()));

    const std::size_t heap = MemoryInUse::growth(before.heapBytes, last.heapBytes);
    QVERIFY2(heap <= kPreviewHeapTolerance, grewBy("the heap", heap).constData());
    if (MemoryInUse::heapFromSanitizer())
        return;
    const std::size_t resident = MemoryInUse::growth(before.residentBytes, last.residentBytes);
    QVERIFY2(resident <= kResidentTolerance, grewBy("the resident set", resident).constData());
}

QTEST_MAIN(RepeatedRunsTest)
#include "tst_repeatedruns.moc"
