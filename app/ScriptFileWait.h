#pragma once

#include <QString>

#include <optional>
#include <sys/types.h>

// What "wait-file PATH" of an action script waits for: a regular file at PATH written after the
// step that asked for it. A file that was there before that step counts only once it is another
// file (a new inode, as an export that takes the target's place makes) or has been written again
// (a newer modification time); then it is taken when the host's export tells it is complete, or,
// for a file that another program writes, once its size and time hold still between two looks.
// A path that is a folder (or ends in "/"), a FIFO or a device never becomes such a file.
class ScriptFileWait {
public:
    // What is at a path at one moment.
    struct Stamp {
        bool exists = false;
        bool regular = false;
        dev_t device = 0;
        ino_t inode = 0;
        qint64 modifiedNs = 0;
        qint64 size = 0;

        static Stamp of(const QString& path);
        bool operator==(const Stamp&) const = default;
    };

    // `before`: the path as it was when the asking step began.
    ScriptFileWait(QString path, Stamp before);

    const QString& path() const { return path_; }
    // The host's export has written the file whole.
    void tellWritten() { toldWritten_ = true; }
    // Looks once: true when the file is there as a new one, written to its end.
    bool done();
    // Why the wait can never end (the path names a folder, a FIFO, a device); else nothing.
    std::optional<QString> problem() const;

    // The same file, whatever way the script names it.
    static QString canonical(const QString& path);

private:
    bool isNew(const Stamp& now) const;

    QString path_;
    Stamp before_;
    std::optional<Stamp> lastSeen_;
    bool toldWritten_ = false;
};
