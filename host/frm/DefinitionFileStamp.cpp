/*
 * Reads a file's presence, modification time and length from its directory entry, without opening
 * it.
 */
#include "frm/DefinitionFileStamp.h"

#include <QFileInfo>

namespace frm {

DefinitionFileStamp DefinitionFileStamp::of(const QString& path)
{
    const QFileInfo file(path);
    if (!file.exists())
        return {};
    return {true, file.lastModified(), file.size()};
}

} // namespace frm
