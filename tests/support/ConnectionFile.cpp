/*
 * Parses a text file of settings into a hash for the test server classes, passing over lines it
 * cannot use.
 */
#include "ConnectionFile.h"

#include <QFile>

namespace testsupport {

bool readConnectionFile(const QString& path, QHash<QString, QString>& values, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error = QStringLiteral("%1: %2 (run the test through ctest, which starts the server "
                               "first)")
                    .arg(file.fileName(), file.errorString());
        return false;
    }
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const qsizetype equals = line.indexOf(u'=');
        // A line with no equals sign gives -1 and one with an empty key gives 0, so both are
        // skipped.
        if (line.startsWith(u'#') || equals <= 0)
            continue;
        // Only the first equals sign splits: a=b=c gives key a and value b=c. A repeated key keeps
        // its last value.
        values.insert(line.left(equals), line.mid(equals + 1));
    }
    return true;
}

} // namespace testsupport
