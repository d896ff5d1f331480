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
    void unloadAll();

private:
    QStringList loaded_;
};
