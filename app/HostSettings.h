#pragma once

#include "gul/DatabaseSettings.h"

#include <QString>

// What ksv-host reads from its settings file (an INI file through QSettings: the user's
// configuration folder by default, or the file named by --config). A server password is never
// part of it: it comes from the environment variable KSV_DB_PASSWORD or a prompt.
struct HostSettings {
    gul::DatabaseSettings database;
    QString reportDirectory;
    QString packageDirectory;
    // What the sign-in proposes (session/operator, session/branch); the database decides.
    QString proposedOperator;
    QString proposedBranch;

    // Reads the file; values missing from it take the defaults (the sample SQLite database and the
    // reports beside the executable). A file that names a server user, or whose connection
    // string holds a password, loses whatever access group and others had to it. Throws
    // rtl::Exception with a message naming the file and the key when a value is unusable, or when
    // such a file cannot be kept to its owner; and naming the file when it is not there or is no
    // settings file (SettingsFileProblem).
    static HostSettings read(const QString& fileName);
    // The user's own file (defaultFileName()) when there is one, else the defaults.
    static HostSettings readDefaultFile();
    static HostSettings defaults();
    // Writes these settings into a new file that only its owner may read or write (it may name a
    // server user): every key the host knows, under its comment, and nothing else; a key without
    // a value (no server, no port) stays empty. Throws rtl::Exception when the file exists or
    // cannot be written.
    void writeNew(const QString& fileName) const;
    // The text writeNew writes.
    QString fileText() const;
    static QString defaultFileName();

private:
    QString valueOf(const QString& section, const QString& name) const;
};
