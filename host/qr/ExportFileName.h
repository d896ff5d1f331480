#pragma once

#include <QString>

namespace qr {

// The file an export of a report offers first: the report's title as a file name, with the
// extension, in the user's documents folder (the home folder when it does not exist). A title is
// text from a definition file, so every character that could name another folder or that file
// systems refuse becomes "_".
QString DefaultExportPath(const QString& reportTitle, const QString& extension);

// The title made fit to be a file name: never empty, never a path, never longer than a file
// system takes with an extension.
QString FileNameOfTitle(const QString& reportTitle);

} // namespace qr
