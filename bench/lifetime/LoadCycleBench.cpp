// ksv-load-cycle-bench: the time of one load/unload cycle of PKG_KSV71400 and the memory after
// many cycles against after ten (bench/lifetime/load-cycles.sh runs it).
//
//   ksv-load-cycle-bench [--cycles N] [--keep-pixmap-cache]
//
// Two measures, each on its own run of N cycles in this process:
//   load/unload   the module and its packages loaded by name through the loader and unloaded
//                 again, no screen: the loader's and the units' own cost;
//   with screen   the cycle of tests/lifetime (ModuleCycle): load, IniProc, the filter filled
//                 through the widgets with both lookup dialogs, the report's checks, the screen
//                 closed, unload.
// Qt's pixmap cache is off unless --keep-pixmap-cache (see tests/lifetime/tst_loadcycles.cpp).
#include "MemoryInUse.h"
#include "ModuleCycle.h"

#include "rtl/PackageLoader.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QPixmapCache>
#include <QTextStream>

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
        return QString::number(value, 'f', 2) + QStringLiteral(" ms");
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
    parser.addHelpOption();
    parser.addOptions({cyclesOption, cacheOption});
    parser.process(app);
    const int cycles = parser.value(cyclesOption).toInt();
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (cycles <= kBaselineCycle) {
        err << "--cycles takes a number above " << kBaselineCycle << ".\n";
        return 2;
    }
    if (!parser.isSet(cacheOption))
        QPixmapCache::setCacheLimit(0);
    out << "Qt's pixmap cache: " << (parser.isSet(cacheOption) ? "on" : "off") << '\n';

    const Series bare = measure(cycles, &loadAndUnload);
    if (!bare.fault.isEmpty()) {
        err << "load/unload: " << bare.fault << '\n';
        return 1;
    }
    report(out, QStringLiteral("load/unload"), cycles, bare);
    out.flush();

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
    return 0;
}
