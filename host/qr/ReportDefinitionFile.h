#pragma once

#include "qr/DefinitionFileError.h"
#include "qr/ReportCatalog.h"

#include <QString>

namespace qr {

// The definition files of a report directory: one file per report code, `<dir>/<CODE>.json`.
// Every fault is a DefinitionFileError naming the file and what is wrong with it. A file that is
// a symbolic link is used only when it leads to a file inside the folder.
class ReportDefinitionFile {
public:
    // A definition this size is hand-written; anything larger is not one.
    static constexpr qint64 kMaxFileSize = 4 * 1024 * 1024;

    explicit ReportDefinitionFile(QString reportDirectory);

    const QString& reportDirectory() const { return directory_; }
    // The file of that code; throws when the code is not a plain name.
    QString pathFor(const QString& code) const;
    bool exists(const QString& code) const;

    ReportCatalog load(const QString& code) const;
    // Replaces the code's file as a whole: a failed write leaves the old file as it was.
    void save(const ReportCatalog& catalog) const;

private:
    [[noreturn]] void fail(DefinitionFileError::Reason reason, const QString& code,
                           const QString& what) const;
    QByteArray readBytes(const QString& code) const;
    QString outsideFolderText(const QString& done) const;

    QString directory_;
};

} // namespace qr
