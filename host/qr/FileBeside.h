#pragma once

#include <QString>
#include <QTemporaryFile>

namespace qr {

// A file written beside its target, in the same folder and hidden (".name.XXXXXX"), that takes the
// target's place whole: `replaceTarget` flushes it to the disk and renames it over the target.
// Until then, and when anything fails or the file is dropped, the target stays as it was and the
// file beside is removed. A new target is readable by all, as the other exports' are; a target
// replaced keeps its own permissions.
class FileBeside {
public:
    // Makes the file, open for reading and writing; raises ReportError when it cannot be made.
    explicit FileBeside(QString targetPath);
    FileBeside(const FileBeside&) = delete;
    FileBeside& operator=(const FileBeside&) = delete;

    // The file beside, for writers that write through it; a writer that opens the file by its
    // name writes to the same file, and `replaceTarget` flushes its writes as well.
    QTemporaryFile& file() { return file_; }
    const QTemporaryFile& file() const { return file_; }
    QString fileName() const { return file_.fileName(); }
    const QString& targetPath() const { return targetPath_; }

    // Flushes what was written to the disk, then puts the file in the target's place and closes
    // it. Raises ReportError; the target then stays as it was.
    void replaceTarget();

    // Raise ReportError: "Não foi possível gravar o arquivo <target> (<reason>).", the reason
    // given, or the one of a system error number (FileWriteReason).
    [[noreturn]] void fail(const QString& reason) const;
    [[noreturn]] void failWithSystemError(int systemError) const;

private:
    const QString targetPath_;
    QTemporaryFile file_;
};

} // namespace qr
