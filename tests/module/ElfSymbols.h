#pragma once

#include <QString>
#include <QStringList>

// The names a shared object exports: the defined, global or weak symbols of its dynamic symbol
// table, demangled. Read from the file itself, the way the dynamic linker sees it.
struct ElfExports {
    QStringList names;
    QString error; // why the file could not be read; empty on success
};

ElfExports ReadElfExports(const QString& fileName);
