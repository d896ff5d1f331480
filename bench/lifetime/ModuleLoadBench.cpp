// ksv-module-load-bench: the module's first load and unload in a fresh process, through the
// run-time loader's dlopen of the module file as ksv-host does it (bench/lifetime/load-cycles.sh
// runs it in many processes).
//
//   ksv-module-load-bench           the host's package _frm loaded as ksv-host loads it, then
//                                   PKG_KSV71400 loaded and unloaded twice by the loader: the
//                                   first time maps the file, the second finds it mapped
//   ksv-module-load-bench --floor   the same process, then dlopen and dlclose of the module
//                                   file alone: the dynamic linker's part
//
// This program is linked as ksv-host is, not with the module, so the module file (and the
// packages it needs that the host does not) is mapped by the load being timed; it checks that.
// Prints key=value pairs: first_load_ms first_unload_ms [later_load_ms later_unload_ms].
#include "rtl/PackageLoader.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <dlfcn.h>

namespace {

const QString kModule = QStringLiteral("PKG_KSV71400");

double milliseconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

QByteArray moduleFile()
{
    const QString directory = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    return QFile::encodeName(directory + u'/' + kModule + QStringLiteral(".so"));
}

bool isMapped(const QByteArray& file)
{
    void* handle = dlopen(file.constData(), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

// One load and unload by the loader; the two times.
QString loaderCycle(const char* prefix)
{
    auto& loader = rtl::PackageLoader::instance();
    QElapsedTimer timer;
    timer.start();
    loader.load(kModule);
    const double load = milliseconds(timer);
    timer.restart();
    loader.unload(kModule);
    const double unload = milliseconds(timer);
    return QStringLiteral("%1_load_ms=%2 %1_unload_ms=%3")
        .arg(QLatin1String(prefix))
        .arg(load, 0, 'f', 3)
        .arg(unload, 0, 'f', 3);
}

QString dlopenCycle(const QByteArray& file)
{
    QElapsedTimer timer;
    timer.start();
    void* handle = dlopen(file.constData(), RTLD_NOW | RTLD_GLOBAL);
    const double load = milliseconds(timer);
    if (!handle)
        throw rtl::Exception(QString::fromLocal8Bit(dlerror()));
    timer.restart();
    dlclose(handle);
    const double unload = milliseconds(timer);
    return QStringLiteral("first_load_ms=%1 first_unload_ms=%2")
        .arg(load, 0, 'f', 3)
        .arg(unload, 0, 'f', 3);
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool floor = app.arguments().contains(QStringLiteral("--floor"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QByteArray file = moduleFile();
    auto& loader = rtl::PackageLoader::instance();
    try {
        loader.load(QStringLiteral("_frm"));
        if (isMapped(file)) {
            err << "the module file is mapped before its load: this program must not link it\n";
            return 1;
        }
        if (floor)
            out << dlopenCycle(file) << '\n';
        else
            out << loaderCycle("first") << ' ' << loaderCycle("later") << '\n';
        loader.unload(QStringLiteral("_frm"));
    } catch (const rtl::Exception& error) {
        err << error.message() << '\n';
        return 1;
    }
    return 0;
}
