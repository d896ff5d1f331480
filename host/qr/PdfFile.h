#pragma once

#include "qr/FileBeside.h"
#include "qr/OutlineEntry.h"

#include <QList>
#include <QString>

namespace qr {

// A PDF file written beside its target and put in the target's place whole: once its writer has
// finished, the report's outline is appended as bookmarks, the file is flushed to the disk and
// renamed over the target. Until then, and when anything fails or the file is dropped, the
// target stays as it was and the file written beside is removed.
class PdfFile {
public:
    // Opens the file beside `targetPath`; raises ReportError when it cannot be made.
    explicit PdfFile(QString targetPath);
    PdfFile(const PdfFile&) = delete;
    PdfFile& operator=(const PdfFile&) = delete;

    // Where the PDF writer writes.
    QIODevice& device() { return file_.file(); }
    const QString& targetPath() const { return file_.targetPath(); }

    // The pages written: the groups of `outline` as bookmarks, then the file in the target's
    // place. Raises ReportError.
    void commit(const QList<OutlineEntry>& outline);

private:
    FileBeside file_;
};

} // namespace qr
