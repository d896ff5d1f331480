// ksv-load-cycle-bench: the time of one load/unload cycle of PKG_KSV71400 and the memory after
// many cycles against after ten (bench/lifetime/load-cycles.sh runs it).
//
//   ksv-load-cycle-bench [--cycles N] [--keep-pixmap-cache] [--load-only] [--settle S]
//
// Three measures, each on its own run of N cycles in this process:
//   floor         dlopen and dlclose of the same package files, in the loader's order: the
//                 dynamic linker alone (the files stay mapped, as they do under the loader);
//   load/unload   the module and its packages loaded by name through the loader and unloaded
//                 again, no screen: the loader's and the units' own cost;
//   with screen   the cycle of tst_loadcycles (support/lifetime/ModuleCycle): load, IniProc,
//                 the filter filled through the widgets with both lookup dialogs, the report's
//                 checks, the screen closed, unload.
// Qt's pixmap cache is off unless --keep-pixmap-cache (see tests/lifetime/tst_loadcycles.cpp).
#include "MemoryInUse.h"
#include "ModuleCycle.h"

#include "rtl/PackageLoader.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPixmapCache>
#include <QTextStream>
#include <QTimer>

#include <dlfcn.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <vector>

namespace {

constexpr int kBaselineCycle = 10;

QtMessageHandler platformHandler = nullptr;
// The offscreen platform's notice for every window shown.
void withoutPlatformNotices(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.startsWith(QLatin1String("This plugin does not support")))
        return;
    platformHandler(type, context, text);
}

// The CPU time the process has used, in milliseconds: the wall time of a cycle with a screen
// also holds the waits of its driving (a window becoming active, a dialog taking the keyboard),
// which poll in steps of 10 ms.
double processCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct Series {
    std::vector<double> milliseconds;
    std::vector<double> cpuMilliseconds;
    MemoryInUse atBaseline;
    MemoryInUse atEnd;
    QString fault;
};

// Runs one cycle N times; stops at the first fault.
Series measure(int cycles, const std::function<QString()>& cycle)
{
    Series series;
    series.milliseconds.reserve(std::size_t(cycles));
    series.cpuMilliseconds.reserve(std::size_t(cycles));
    for (int number = 1; number <= cycles; ++number) {
        QElapsedTimer timer;
        const double cpuBefore = processCpuMilliseconds();
        timer.start();
        series.fault = cycle();
        series.milliseconds.push_back(double(timer.nsecsElapsed()) / 1e6);
        series.cpuMilliseconds.push_back(processCpuMilliseconds() - cpuBefore);
        if (!series.fault.isEmpty()) {
            series.fault = QStringLiteral("cycle %1: %2").arg(number).arg(series.fault);
            return series;
        }
        if (number == kBaselineCycle)
            series.atBaseline = MemoryInUse::now();
    }
    series.atEnd = MemoryInUse::now();
    return series;
}

QString loadAndUnload()
{
    auto& loader = rtl::PackageLoader::instance();
    try {
        loader.load(QStringLiteral("PKG_KSV71400"));
        loader.unload(QStringLiteral("PKG_KSV71400"));
    } catch (const rtl::Exception& error) {
        return error.message();
    }
    return loader.loadedPackages().isEmpty() ? QString() : QStringLiteral("packages stayed loaded");
}

// The package files in the order the loader loads them, the module last.
QStringList packageFiles()
{
    auto& loader = rtl::PackageLoader::instance();
    QStringList files;
    loader.load(QStringLiteral("PKG_KSV71400"));
    for (const QString& name : loader.loadedPackages())
        files.append(loader.find(name)->fileName());
    loader.unload(QStringLiteral("PKG_KSV71400"));
    return files;
}

QString openAndCloseFiles(const QStringList& files)
{
    std::vector<void*> handles;
    for (const QString& file : files) {
        void* handle = dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_GLOBAL);
        if (!handle)
            return QString::fromLocal8Bit(dlerror());
        handles.push_back(handle);
    }
    for (auto handle = handles.rbegin(); handle != handles.rend(); ++handle)
        dlclose(*handle);
    return {};
}

double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    const auto index = std::size_t(fraction * double(values.size() - 1) + 0.5);
    return values.at(index);
}

QString kibibytes(std::size_t from, std::size_t to)
{
    const double difference = (double(to) - double(from)) / 1024.0;
    return QString::number(difference, 'f', 1) + QStringLiteral(" KiB");
}

// "mean 1.23 ms, median 1.20 ms, 95th 1.50 ms, first 4.00 ms"
QString timings(const std::vector<double>& times)
{
    double total = 0;
    for (double ms : times)
        total += ms;
    const auto ms = [](double value) {
        return QString::number(value, 'f', 3) + QStringLiteral(" ms");
    };
    return QStringLiteral("mean %1, median %2, 95th %3, first %4")
        .arg(ms(total / double(times.size())), ms(percentile(times, 0.5)),
             ms(percentile(times, 0.95)), ms(times.front()));
}

void report(QTextStream& out, const QString& name, int cycles, const Series& series)
{
    out << name << ": " << cycles << " cycles\n";
    out << "  wall: " << timings(series.milliseconds) << '\n';
    out << "  CPU:  " << timings(series.cpuMilliseconds) << '\n';
    out << "  after cycle " << kBaselineCycle << ": " << series.atBaseline.toString() << '\n';
    out << "  after cycle " << cycles << ": " << series.atEnd.toString() << '\n';
    out << "  growth: heap " << kibibytes(series.atBaseline.heapBytes, series.atEnd.heapBytes)
        << ", resident " << kibibytes(series.atBaseline.residentBytes, series.atEnd.residentBytes)
        << '\n';
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platformHandler = qInstallMessageHandler(&withoutPlatformNotices);

    QCommandLineParser parser;
    const QCommandLineOption cyclesOption(QStringLiteral("cycles"),
                                          QStringLiteral("Cycles per measure (default 1000)."),
                                          QStringLiteral("n"), QStringLiteral("1000"));
    const QCommandLineOption cacheOption(QStringLiteral("keep-pixmap-cache"),
                                         QStringLiteral("Leave Qt's pixmap cache on."));
    const QCommandLineOption loadOnlyOption(QStringLiteral("load-only"),
                                            QStringLiteral("Measure no cycle with the screen."));
    parser.addHelpOption();
    const QCommandLineOption settleOption(
        QStringLiteral("settle"),
        QStringLiteral("After the cycles with the screen, run the event loop idle this many "
                       "seconds and measure again."),
        QStringLiteral("s"), QStringLiteral("0"));
    parser.addOptions({cyclesOption, cacheOption, loadOnlyOption, settleOption});
    parser.process(app);
    const int cycles = parser.value(cyclesOption).toInt();
    const int settleSeconds = parser.value(settleOption).toInt();
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (cycles <= kBaselineCycle) {
        err << "--cycles takes a number above " << kBaselineCycle << ".\n";
        return 2;
    }
    if (!parser.isSet(cacheOption))
        QPixmapCache::setCacheLimit(0);
    out << "Qt's pixmap cache: " << (parser.isSet(cacheOption) ? "on" : "off") << '\n';

    const QStringList files = packageFiles();
    const Series floor = measure(cycles, [&files] { return openAndCloseFiles(files); });
    if (!floor.fault.isEmpty()) {
        err << "floor: " << floor.fault << '\n';
        return 1;
    }
    report(out, QStringLiteral("floor (dlopen, dlclose)"), cycles, floor);

    const Series bare = measure(cycles, &loadAndUnload);
    if (!bare.fault.isEmpty()) {
        err << "load/unload: " << bare.fault << '\n';
        return 1;
    }
    report(out, QStringLiteral("load/unload"), cycles, bare);
    out.flush();
    if (parser.isSet(loadOnlyOption))
        return 0;

    ModuleCycle moduleCycle;
    const Series withScreen = measure(cycles, [&moduleCycle] { return moduleCycle.run(); });
    if (!withScreen.fault.isEmpty()) {
        err << "with screen: " << withScreen.fault << '\n';
        return 1;
    }
    report(out, QStringLiteral("with screen"), cycles, withScreen);
    if (const QStringList left = moduleCycle.leftBehind(); !left.isEmpty()) {
        err << "left behind: " << left.join(QStringLiteral("; ")) << '\n';
        return 1;
    }
    if (settleSeconds > 0) {
        // What a host's idle event loop does with what the cycles left in Qt's caches.
        QEventLoop idle;
        QTimer::singleShot(settleSeconds * 1000, &idle, &QEventLoop::quit);
        idle.exec();
        out << "  after " << settleSeconds
            << " s of idle event loop: " << MemoryInUse::now().toString() << '\n';
    }
    return 0;
}
