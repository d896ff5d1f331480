#pragma once

#include <QString>

namespace qr {

// The file an export of a report offers first: the report's title as a file name, with the
// extension, in the user's documents folder (the home folder when it does not exist). A title is
// text from a definition file, so every character that could name another folder or that file
// systems refuse becomes "_".
QString DefaultExportPath(const QString& reportTitle, const QString& extension);

// The same name in `folder` when it is a folder that exists (the one last saved in), else the
// default path.
QString ExportPathIn(const QString& folder, const QString& reportTitle, const QString& extension);

// Where an export's file dialog starts: the report's name in the folder the user last saved an
// export in (the application's ExportFolder), else in the documents folder.
QString ExportStartPath(const QString& reportTitle, const QString& extension);
// The user chose to save `path`: its folder is where the next export's dialog starts.
void RememberExportFolder(const QString& path);

// The title made fit to be a file name: never empty, never a path, never longer than a file
// system takes with an extension.
QString FileNameOfTitle(const QString& reportTitle);

} // namespace qr
