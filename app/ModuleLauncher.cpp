/*
 * Keeps the names of the packages it has loaded, in load order, so that the loader is asked once
 * for each and unloadAll, which the destructor runs too, can give them back.
 */
#include "ModuleLauncher.h"

#include "rtl/PackageLoader.h"

#include <QStringList>

ModuleLauncher::~ModuleLauncher()
{
    unloadAll();
}

void ModuleLauncher::load(const QString& package)
{
    if (loaded_.contains(package))
        return;
    rtl::PackageLoader::instance().load(package);
    // Noted only once the loader has returned: a load that throws is tried again next time.
    loaded_.append(package);
}

void ModuleLauncher::open(const QString& package)
{
    load(package);
    auto& loader = rtl::PackageLoader::instance();
    using Entry = void (*)();
    const auto iniProc = reinterpret_cast<Entry>(loader.entry(package, "IniProc"));
    if (!iniProc)
        throw rtl::EPackageError(
            QStringLiteral("O módulo \"%1\" não tem a entrada IniProc.").arg(package));
    iniProc();
}

void ModuleLauncher::unloadAll()
{
    auto& loader = rtl::PackageLoader::instance();
    // Last loaded, first unloaded. The name leaves the list before the call, so a throw does not
    // bring it up again.
    while (!loaded_.isEmpty())
        loader.unload(loaded_.takeLast());
}
