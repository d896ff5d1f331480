#pragma once

#include <QDateTime>
#include <QString>

namespace frm {

// What a report screen knows of a definition file when it read it: whether it was there, when it
// was last written and how long it was. A different stamp later means someone changed the file.
struct DefinitionFileStamp {
    bool exists = false;
    QDateTime modified;
    qint64 size = 0;

    static DefinitionFileStamp of(const QString& path);

    friend bool operator==(const DefinitionFileStamp&, const DefinitionFileStamp&) = default;
};

} // namespace frm
