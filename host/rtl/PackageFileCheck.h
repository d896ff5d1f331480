#pragma once

#include <QString>

namespace rtl {

// Whether a package file can be handed to the dynamic linker. The linker maps the file's loadable
// segments as its header describes them and runs code in them; a file cut short still maps, and
// the first page it no longer holds ends the process (SIGBUS). So the loader asks first.
//
// Empty when the file is a shared object of this platform's word size and machine whose loadable
// segments all lie within it; otherwise why it cannot be opened, in the loader's words ("está
// incompleto ou danificado").
QString PackageFileProblem(const QString& fileName);

// A package is named by a plain name, which the loader looks for inside its package folders:
// empty when the name is one; otherwise why not (a folder in it, "..", an absolute path).
QString PackageNameProblem(const QString& name);

} // namespace rtl
