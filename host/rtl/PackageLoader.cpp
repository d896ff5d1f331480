/*
 * Loads packages by name together with what they require, and counts the loads so that a shared
 * package starts and stops once. Control runs from load to acquire, which opens the file, acquires
 * its requirements in turn, registers the package and then runs its Initialize; release undoes
 * this once the count falls to zero. A LoadFailure climbs through the nested acquires to load,
 * which turns it into one EPackageError. The tables in Private are shared by all these steps
 * without a lock, so calls must not overlap between threads.
 */
#include "rtl/PackageLoader.h"

#include "rtl/PackageFileCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTranslator>

#include <dlfcn.h>
#include <link.h>

#include <map>
#include <utility>

// A package file is mapped once and never unmapped. Qt keeps pointers into every library that
// registered a meta-type, a translator context or a static QString, so unmapping one would leave
// them dangling. Nothing depends on unmapping either: a package's units start and stop through
// their counted initialisation, so a later load of a file that stayed mapped starts as fresh as
// the first one did.

namespace rtl {

namespace {

using InfoTableEntry = const PackageInfo* (*)();
using UnitsEntry = void (*)();

constexpr auto kInfoTableEntry = "GetPackageInfoTable";
constexpr auto kInitializeEntry = "Initialize";
constexpr auto kFinalizeEntry = "Finalize";

QString quoted(const QString& text)
{
    return u'"' + text + u'"';
}

// "_a" requer "_b", que requer "_c"
QString requirementChain(const QStringList& chain)
{
    // The chain must hold at least one name; a single one gives just that name in quotes.
    QString text = quoted(chain.first());
    for (qsizetype i = 1; i < chain.size(); ++i)
        text += (i == 1 ? QStringLiteral(" requer ") : QStringLiteral(", que requer ")) +
                quoted(chain.at(i));
    return text;
}

// Why one package of a chain of requirements could not be loaded. It travels up to the load that
// started the chain, which words the message once, with the whole chain in it.
struct LoadFailure {
    QStringList chain; // the package asked for first, ..., the package that failed
    QString cause;
};

// The linker's own record of the object behind a handle, used only as an identity to compare with
// linkMapContaining.
const void* linkMapOf(void* handle)
{
    link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0)
        return nullptr;
    return map;
}

// The loaded object whose mapping holds the address; dlsym on a handle also finds what the
// object's own dependencies export, so an entry is only its own when this agrees.
const void* linkMapContaining(const void* address)
{
    Dl_info info{};
    void* map = nullptr;
    if (dladdr1(address, &info, &map, RTLD_DL_LINKMAP) == 0)
        return nullptr;
    return map;
}

// dlerror clears the error as it returns it, so this is called once, straight after the call that
// failed.
QString lastLoaderError()
{
    const char* error = dlerror();
    return error ? QString::fromLocal8Bit(error) : QStringLiteral("erro desconhecido");
}

QString exceptionText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const Exception& exception) {
        return exception.message();
    } catch (const std::exception& exception) {
        return QString::fromLocal8Bit(exception.what());
    } catch (...) {
        return QStringLiteral("erro desconhecido");
    }
}

QStringList defaultSearchPath()
{
    // The link leads to the running program, whose folder comes first: a package there hides one
    // of the same name in the folder the environment gives.
    QStringList directories{QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath()};
    const QString packageDirectory = qEnvironmentVariable("KSV_PACKAGE_DIR");
    if (!packageDirectory.isEmpty())
        directories.append(packageDirectory);
    return directories;
}

// One mapped package file with its entries, translation and count. info_, initialize_ and
// finalize_ are null until resolveEntries succeeds, so info(), initialize() and finalize() may be
// called only after that. Destroying the object does not close handle_, which is how the file
// stays mapped.
class LoadedPackage final : public PackageModule {
public:
    LoadedPackage(QString name, QString fileName, void* handle)
        : name_(std::move(name)), fileName_(std::move(fileName)), handle_(handle),
          linkMap_(linkMapOf(handle))
    {
    }

    QString name() const override { return name_; }
    QString fileName() const override { return fileName_; }
    const PackageInfo& info() const override { return *info_; }
    bool contains(const void* address) const override
    {
        // Without the test of linkMap_, two lookups that both failed would compare equal as null
        // and the address would pass as the package's own.
        return address && linkMap_ && linkMapContaining(address) == linkMap_;
    }

    // An entry this package's file exports itself, or null.
    void* ownEntry(const char* symbol) const
    {
        void* address = dlsym(handle_, symbol);
        return contains(address) ? address : nullptr;
    }

    // Looks up the loader entries and the package information; the cause when one is missing.
    QString resolveEntries()
    {
        void* infoTable = ownEntry(kInfoTableEntry);
        void* initialize = ownEntry(kInitializeEntry);
        void* finalize = ownEntry(kFinalizeEntry);
        // All three entries must be found before the first of them is called.
        for (auto [address, symbol] :
             {std::pair{infoTable, kInfoTableEntry}, std::pair{initialize, kInitializeEntry},
              std::pair{finalize, kFinalizeEntry}}) {
            if (!address)
                return QStringLiteral("o arquivo %1 não exporta a entrada %2")
                    .arg(quoted(fileName_), quoted(QString::fromLatin1(symbol)));
        }
        initialize_ = reinterpret_cast<UnitsEntry>(initialize);
        finalize_ = reinterpret_cast<UnitsEntry>(finalize);
        info_ = reinterpret_cast<InfoTableEntry>(infoTable)();
        if (!info_)
            return QStringLiteral(
                       "a entrada %1 do arquivo %2 não devolveu as informações do pacote")
                .arg(quoted(QString::fromLatin1(kInfoTableEntry)), quoted(fileName_));
        return {};
    }

    // A translation beside the package file; the cause when it stands there but can't be read.
    QString loadTranslation()
    {
        // For "_a" in /p/_a.so this is /p/_a.qm. A package without such a file loads all the same,
        // untranslated.
        const QString translationFile =
            QFileInfo(fileName_).dir().filePath(name_ + QStringLiteral(".qm"));
        if (!QFileInfo::exists(translationFile))
            return {};
        auto translator = std::make_unique<QTranslator>();
        if (!translator->load(translationFile))
            return QStringLiteral("o arquivo de idioma %1 não pôde ser lido")
                .arg(quoted(translationFile));
        translation_ = std::move(translator);
        return {};
    }

    void installTranslation() const
    {
        if (translation_)
            QCoreApplication::installTranslator(translation_.get());
    }
    void removeTranslation() const
    {
        if (translation_)
            QCoreApplication::removeTranslator(translation_.get());
    }

    void initialize() const { initialize_(); }
    void finalize() const { finalize_(); }

    int loadCount = 0;
    QStringList required; // what this load acquired, in order; released in reverse

private:
    QString name_;
    QString fileName_;
    void* handle_;
    const void* linkMap_;
    const PackageInfo* info_ = nullptr;
    UnitsEntry initialize_ = nullptr;
    UnitsEntry finalize_ = nullptr;
    std::unique_ptr<QTranslator> translation_;
};

} // namespace

// The loader's whole state. registerPackage and unregister change packages, loadOrder and the
// installed translator together, so that a name stands in both tables or in neither.
class PackageLoader::Private {
public:
    QStringList searchPath = defaultSearchPath();
    // Held by pointer, so a reference given out by acquire stays good while other packages come
    // and go, until its own is unregistered.
    std::map<QString, std::unique_ptr<LoadedPackage>> packages;
    QStringList loadOrder;
    // Ordered by id, so listeners are called in the order they were added.
    std::map<int, UnloadListener> unloadListeners;
    int nextListenerId = 1;
    QStringList loading; // the chain of requirements under way

    LoadedPackage* find(const QString& name) const
    {
        const auto found = packages.find(name);
        return found == packages.end() ? nullptr : found->second.get();
    }

    // One counted load: either the package and all it requires are loaded and counted, or the
    // loader is as it was and LoadFailure is thrown.
    LoadedPackage& acquire(const QString& name)
    {
        // Required names pass through here too, so a name taken from a package's table is checked
        // before it becomes part of a path.
        if (QString problem = PackageNameProblem(name); !problem.isEmpty())
            throw LoadFailure{loading + QStringList{name}, problem};
        // Only this package gains a count. Its requirements were counted once, when it was opened,
        // and are released once, when its own count reaches 0; counting them here would leave them
        // loaded for good.
        if (LoadedPackage* loaded = find(name)) {
            ++loaded->loadCount;
            return *loaded;
        }
        // A package is registered only after its requirements, so one under way is not found
        // above. Without this test, "_a" requiring "_b" requiring "_a" would recurse without end;
        // here it fails with the chain "_a", "_b", "_a".
        if (loading.contains(name))
            throw LoadFailure{loading + QStringList{name},
                              QStringLiteral("requisição circular de pacotes")};
        loading.append(name);
        // Runs on a throw as well. A LoadFailure copies `loading` before the guard shortens it, so
        // the chain it carries still ends with the package that failed.
        const auto chainDone = qScopeGuard([this] { loading.removeLast(); });

        // The file is opened first because the names of its requirements are in the table it
        // exports. They are acquired before it is registered and started, so its units find theirs
        // already initialised.
        std::unique_ptr<LoadedPackage> opened = open(name);
        acquireRequired(*opened);
        LoadedPackage& package = registerPackage(std::move(opened));
        try {
            package.initialize(); // undoes its own partial work when it throws
        } catch (...) {
            const QString cause = QStringLiteral("a inicialização falhou: %1")
                                      .arg(exceptionText(std::current_exception()));
            // The units are already undone, so neither finalize nor the unload listeners are
            // called: the package leaves the tables and gives back its requirements.
            unregister(package);
            throw LoadFailure{loading, cause};
        }
        return package;
    }

    // The last unload of a package, or one count less.
    void release(LoadedPackage& package)
    {
        // After two loads, the first release takes the count from 2 to 1 and ends here; the second
        // takes it to 0 and goes on.
        if (--package.loadCount > 0)
            return;
        const auto listeners = unloadListeners; // a listener may remove itself
        // Listeners run while the package is still registered and its units still started, so they
        // can use `contains` to find what belongs to it. One removed during this loop is still
        // called, as the loop walks the copy.
        for (const auto& [id, listener] : listeners)
            listener(package);
        package.finalize();
        // Comes after finalize because it releases the requirements, which the package's
        // finalisation may still use.
        unregister(package);
    }

private:
    QString locate(const QString& name) const
    {
        const QString fileName = name + QStringLiteral(".so");
        for (const QString& directory : searchPath) {
            const QFileInfo candidate(QDir(directory).filePath(fileName));
            // The first folder holding the file wins; a directory of that name is passed over. The
            // absolute path keeps dlopen from searching the system's library folders.
            if (candidate.isFile())
                return candidate.absoluteFilePath();
        }
        return {};
    }

    // Maps the file and reads its tables, but neither registers nor starts it. The name must
    // already be the last in `loading`, which every failure here takes as its chain. A failure
    // after dlopen leaves the file mapped, and a later attempt opens that same mapping.
    std::unique_ptr<LoadedPackage> open(const QString& name) const
    {
        const QString fileName = locate(name);
        if (fileName.isEmpty()) {
            QStringList folders;
            for (const QString& directory : searchPath)
                folders.append(quoted(directory));
            throw LoadFailure{loading,
                              QStringLiteral("o arquivo %1 não foi encontrado nas pastas "
                                             "procuradas: %2")
                                  .arg(quoted(name + QStringLiteral(".so")),
                                       folders.isEmpty() ? QStringLiteral("nenhuma")
                                                         : folders.join(QStringLiteral(", ")))};
        }
        if (QString problem = PackageFileProblem(fileName); !problem.isEmpty())
            throw LoadFailure{loading, QStringLiteral("o arquivo %1 não pôde ser aberto: %2")
                                           .arg(quoted(fileName), problem)};
        // RTLD_NOW makes a missing function fail here, with a text to show, and not at its first
        // call, which would end the process. RTLD_GLOBAL offers the package's symbols to files
        // opened later.
        void* handle = dlopen(QFile::encodeName(fileName).constData(), RTLD_NOW | RTLD_GLOBAL);
        if (!handle)
            throw LoadFailure{loading, QStringLiteral("o arquivo %1 não pôde ser aberto: %2")
                                           .arg(quoted(fileName), lastLoaderError())};
        auto package = std::make_unique<LoadedPackage>(name, fileName, handle);
        if (QString cause = package->resolveEntries(); !cause.isEmpty())
            throw LoadFailure{loading, cause};
        if (QString cause = package->loadTranslation(); !cause.isEmpty())
            throw LoadFailure{loading, cause};
        return package;
    }

    void acquireRequired(LoadedPackage& package)
    {
        // A name joins package.required only once its acquire succeeded: when the third of three
        // fails, exactly the first two are released.
        try {
            for (const char* required : package.info().requires_) {
                const QString requiredName = QString::fromLatin1(required);
                acquire(requiredName);
                package.required.append(requiredName);
            }
        } catch (...) {
            releaseRequired(package);
            throw;
        }
    }

    void releaseRequired(LoadedPackage& package)
    {
        // The list is emptied first, so that a second call for the same package would release
        // nothing twice.
        const QStringList required = std::exchange(package.required, {});
        // The last acquired is released first. A release that brings a count to 0 calls this
        // method again for that package's own requirements.
        for (auto name = required.crbegin(); name != required.crend(); ++name) {
            if (LoadedPackage* loaded = find(*name))
                release(*loaded);
        }
    }

    LoadedPackage& registerPackage(std::unique_ptr<LoadedPackage> opened)
    {
        // The object does not move when its unique_ptr does, so this reference outlives the move
        // into the map.
        LoadedPackage& package = *opened;
        package.loadCount = 1;
        packages.emplace(package.name(), std::move(opened));
        // The requirements are registered by now, so loadOrder lists them before the package that
        // needs them. The translation goes in here, ahead of Initialize, so units already see it
        // as they start.
        loadOrder.append(package.name());
        package.installTranslation();
        return package;
    }

    void unregister(LoadedPackage& package)
    {
        package.removeTranslation();
        const QString name = package.name();
        // Taken out of the map but kept alive to the end of the method, since its list of
        // requirements is still read. The tables no longer show it when listeners hear of a
        // requirement's unload.
        std::unique_ptr<LoadedPackage> registered = std::move(packages.at(name));
        packages.erase(name);
        loadOrder.removeOne(name);
        releaseRequired(*registered);
    }
};

PackageLoader& PackageLoader::instance()
{
    static PackageLoader loader;
    return loader;
}

PackageLoader::PackageLoader() : d(std::make_unique<Private>())
{
}

// Frees the tables only; finalisations are run by release alone.
PackageLoader::~PackageLoader() = default;

void PackageLoader::setSearchPath(const QStringList& directories)
{
    // Packages already loaded stay as they are; the new folders count from the next file sought.
    d->searchPath = directories;
}

QStringList PackageLoader::searchPath() const
{
    return d->searchPath;
}

// The reference holds until the unload that brings the package's count to 0.
const PackageModule& PackageLoader::load(const QString& name)
{
    try {
        return d->acquire(name);
    } catch (const LoadFailure& failure) {
        // A failure of the package itself has a chain of one and tells only the cause. When "_a"
        // requires a missing "_b", the message names "_b" and the chain. A circle back to "_a"
        // ends with the name asked for, so only the chain is added.
        const QString& failed = failure.chain.last();
        QString message =
            QStringLiteral("Não foi possível carregar o pacote %1: ").arg(quoted(name));
        if (failure.chain.size() > 1 && failed != name)
            message += QStringLiteral("o pacote requerido %1 não pôde ser carregado (%2): ")
                           .arg(quoted(failed), requirementChain(failure.chain));
        else if (failure.chain.size() > 1)
            message += QStringLiteral("%1: ").arg(requirementChain(failure.chain));
        throw EPackageError(message + failure.cause + u'.');
    }
}

void PackageLoader::unload(const QString& name)
{
    // Gives back one count, whoever took it: "_b" loaded directly and also required by "_a" has 2,
    // and stays loaded with 1 after this.
    LoadedPackage* package = d->find(name);
    if (!package)
        throw EPackageError(QStringLiteral("O pacote %1 não está carregado.").arg(quoted(name)));
    d->release(*package);
}

bool PackageLoader::isLoaded(const QString& name) const
{
    return d->find(name) != nullptr;
}

int PackageLoader::loadCount(const QString& name) const
{
    const LoadedPackage* package = d->find(name);
    return package ? package->loadCount : 0;
}

QStringList PackageLoader::loadedPackages() const
{
    return d->loadOrder;
}

const PackageModule* PackageLoader::find(const QString& name) const
{
    return d->find(name);
}

const PackageModule* PackageLoader::packageContaining(const void* address) const
{
    // Null, or an address in the program or in a library that is no package, matches none and
    // gives null.
    for (const auto& [name, package] : d->packages) {
        if (package->contains(address))
            return package.get();
    }
    return nullptr;
}

int PackageLoader::addUnloadListener(UnloadListener listener)
{
    // Ids start at 1 and are not reused, so removing a listener twice cannot remove another one.
    const int id = d->nextListenerId++;
    d->unloadListeners.emplace(id, std::move(listener));
    return id;
}

void PackageLoader::removeUnloadListener(int id)
{
    d->unloadListeners.erase(id);
}

void* PackageLoader::entry(const QString& package, const char* symbol) const
{
    const LoadedPackage* loaded = d->find(package);
    // Null means either that the package is not loaded or that its own file does not export the
    // symbol.
    return loaded ? loaded->ownEntry(symbol) : nullptr;
}

} // namespace rtl
