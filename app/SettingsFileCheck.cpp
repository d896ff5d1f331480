#include "SettingsFileCheck.h"

#include "InputFileCheck.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringList>

namespace {

bool isIniLine(QStringView line)
{
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
        return true;
    if (line.startsWith(u'['))
        return line.endsWith(u']');
    return line.indexOf(u'=') > 0;
}

} // namespace

QString SettingsFileProblem(const QString& fileName)
{
    if (const QString problem = RegularFileProblem(fileName); !problem.isEmpty())
        return problem;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("não pôde ser lido");
    // One byte past the limit, so a file that grows while it is read is still caught.
    const QByteArray bytes = file.read(kMaxSettingsFileSize + 1);
    if (bytes.size() > kMaxSettingsFileSize)
        return QStringLiteral("é grande demais (mais de %1 MB)")
            .arg(kMaxSettingsFileSize / (1024 * 1024));
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    if (utf8.hasError() || text.contains(QChar::Null))
        return QStringLiteral("está danificado: não é um texto em UTF-8");
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // A value whose line ends with a backslash goes on in the next one.
        const bool continued = i > 0 && lines.at(i - 1).trimmed().endsWith(u'\\');
        if (!continued && !isIniLine(lines.at(i)))
            return QStringLiteral("está danificado: a linha %1 não é uma seção ([nome]), um "
                                  "valor (nome=valor) nem um comentário")
                .arg(i + 1);
    }
    return {};
}
