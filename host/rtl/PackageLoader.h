#pragma once

#include "rtl/Exception.h"
#include "rtl/PackageInfo.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace rtl {

// A package that could not be loaded or unloaded; the message names the package and the cause.
class EPackageError : public Exception {
public:
    using Exception::Exception;
};

// A loaded package as the loader registered it. The loader owns it; a reference stays valid until
// the package's last unload.
class PackageModule {
public:
    virtual ~PackageModule() = default;
    virtual QString name() const = 0;
    virtual QString fileName() const = 0;
    virtual const PackageInfo& info() const = 0;
    // True when the address lies in this package's file: a class, a function or data of its own.
    virtual bool contains(const void* address) const = 0;
};

// Loads packages by name from the package directories, each after the packages it requires, each
// loaded once and counted; unloads them in reverse. A package file is `<dir>/<name>.so`; a Qt
// translation `<dir>/<name>.qm` beside it is installed while the package is loaded. The loader
// owns the packages it registered and the listeners added to it; instance() lives as long as the
// process.
class PackageLoader {
public:
    // The host's loader. Another one (a test's) keeps packages and listeners of its own.
    static PackageLoader& instance();
    PackageLoader();
    ~PackageLoader();
    PackageLoader(const PackageLoader&) = delete;
    PackageLoader& operator=(const PackageLoader&) = delete;

    // Directories searched in order; by default the folder of the running executable, then the
    // folder named by the environment variable KSV_PACKAGE_DIR.
    void setSearchPath(const QStringList& directories);
    QStringList searchPath() const;

    // Loads the package and, first, the packages it requires; calls its Initialize. A second load
    // of a loaded package only counts. Throws EPackageError and leaves nothing loaded by this call.
    // The reference stays valid until the package's last unload.
    const PackageModule& load(const QString& name);
    // Undoes one load; the last one runs the unload listeners (which free what the package's code
    // made), calls Finalize, unregisters the package and then unloads what it required. Throws
    // EPackageError for a package that is not loaded.
    void unload(const QString& name);

    bool isLoaded(const QString& name) const;
    int loadCount(const QString& name) const;
    QStringList loadedPackages() const; // in load order
    // The loaded package of that name, or null.
    const PackageModule* find(const QString& name) const;
    // The loaded package whose file holds the address, or null: tells which package a class,
    // a function or data belongs to.
    const PackageModule* packageContaining(const void* address) const;

    // Called with a package just before its Finalize runs on its last unload.
    using UnloadListener = std::function<void(const PackageModule&)>;
    int addUnloadListener(UnloadListener listener);
    void removeUnloadListener(int id);

    // Looks up an entry the loaded package exports by its plain name; null when it has none.
    void* entry(const QString& package, const char* symbol) const;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace rtl
