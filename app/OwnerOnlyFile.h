#pragma once

#include <QString>

// Files only their owner may read or write (mode 0600), for settings that may name a server user.
class OwnerOnlyFile {
public:
    // Makes the file, empty, with mode 0600 from its first moment. Throws rtl::Exception when it
    // exists already or cannot be made.
    static void create(const QString& fileName);
    // Sets mode 0600 on an existing file. Throws rtl::Exception when it cannot.
    static void restrict(const QString& fileName);
    // Takes from group and others whatever they may do with an existing file, leaving the
    // owner's own permissions as they are. Throws rtl::Exception, saying why it matters, when it
    // cannot.
    static void keepToOwner(const QString& fileName, const QString& why);
};
