#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Every section and key a settings file of ksv-host may hold, in the order --write-config writes
// them, each with the comment written above it. Anything else in a file is a mistake (a section
// or a key misspelt, in another case, or outside any section) that would otherwise leave the
// setting at its default in silence.
class SettingsKeys {
public:
    struct Key {
        QString section;
        QString name;
        QString comment;
    };

    static const QList<Key>& all();
    // The sections, in their order.
    static QStringList sections();
    // The keys of a section, in their order; none for a section the host does not know.
    static QStringList keysOf(const QString& section);
    static bool knows(const QString& section, const QString& name);
    // The known name closest to a typed one (a letter missing, changed, swapped, another case,
    // a part of it), when one is close enough to be what was meant; else empty.
    static QString nearest(const QString& typed, const QStringList& known);
};
