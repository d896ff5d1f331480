#pragma once

#include <QString>
#include <QStringList>

// Opens a screen module: loads its package through the run-time loader (its required packages
// first) the first time, then calls its plain entry IniProc. The package stays loaded until
// unloadAll, which the host calls before it closes.
class ModuleLauncher {
public:
    ModuleLauncher() = default;
    ModuleLauncher(const ModuleLauncher&) = delete;
    ModuleLauncher& operator=(const ModuleLauncher&) = delete;
    ~ModuleLauncher();

    // Throws rtl::EPackageError when the package cannot be loaded or has no IniProc; failures
    // raised by IniProc pass through unchanged.
    void open(const QString& package);
    // Loads the package (and what it requires) without calling IniProc: open then only calls
    // it. Throws rtl::EPackageError as open does.
    void load(const QString& package);
    void unloadAll();

private:
    QStringList loaded_;
};
