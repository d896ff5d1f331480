#include "SettingsFileCheck.h"

#include "InputFileCheck.h"
#include "SettingsKeys.h"

#include <QFile>
#include <QHash>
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

// "a, b e c" (or "a, b ou c")
QString spokenList(const QStringList& items, const QString& last = QStringLiteral(" e "))
{
    if (items.size() < 2)
        return items.join(QString());
    return items.first(items.size() - 1).join(QStringLiteral(", ")) + last + items.last();
}

QStringList bracketed(const QStringList& sections)
{
    QStringList names;
    for (const QString& section : sections)
        names.append(u'[' + section + u']');
    return names;
}

// Where a known key of that name lives, when it is in one section only.
QString sectionHolding(const QString& name)
{
    QStringList holding;
    for (const QString& section : SettingsKeys::sections())
        if (SettingsKeys::knows(section, name))
            holding.append(section);
    return holding.size() == 1 ? holding.first() : QString();
}

QString unknownSection(const QString& section, int line)
{
    const QStringList known = SettingsKeys::sections();
    const QString meant = SettingsKeys::nearest(section, known);
    const QString start =
        QStringLiteral("tem na linha %1 a seção [%2], que não existe").arg(line).arg(section);
    if (!meant.isEmpty())
        return start + QStringLiteral(": quis dizer [%1]?").arg(meant);
    return start + QStringLiteral(" (as seções são %1)").arg(spokenList(bracketed(known)));
}

QString unknownKey(const QString& section, const QString& name, int line)
{
    const QStringList known = SettingsKeys::keysOf(section);
    const QString start = QStringLiteral("tem na linha %1 a chave %2 em [%3], que não existe")
                              .arg(line)
                              .arg(name, section);
    if (const QString meant = SettingsKeys::nearest(name, known); !meant.isEmpty())
        return start + QStringLiteral(": quis dizer %1?").arg(meant);
    if (const QString elsewhere = sectionHolding(name); !elsewhere.isEmpty())
        return start + QStringLiteral(": quis dizer %1 em [%2]?").arg(name, elsewhere);
    return start + QStringLiteral(" (as chaves de [%1] são %2)").arg(section, spokenList(known));
}

// QSettings puts such a key in a section of its own ([General]), which the host never reads.
QString keyOutsideSections(const QString& name, int line)
{
    const QString start =
        QStringLiteral("tem na linha %1 a chave %2 antes de qualquer seção").arg(line).arg(name);
    QStringList holding; // the sections whose key is that name, or close to it
    QString meant;
    for (const QString& section : SettingsKeys::sections()) {
        const QString near = SettingsKeys::nearest(name, SettingsKeys::keysOf(section));
        if (near.isEmpty() || (!meant.isEmpty() && near != meant))
            continue;
        meant = near;
        holding.append(section);
    }
    if (holding.isEmpty())
        return start + QStringLiteral(" (toda chave vai sob a sua seção: %1)")
                           .arg(spokenList(bracketed(SettingsKeys::sections())));
    if (meant == name)
        return start + QStringLiteral(": quis dizer %1 antes dela?")
                           .arg(spokenList(bracketed(holding), QStringLiteral(" ou ")));
    return start + QStringLiteral(": quis dizer %1, sob %2?")
                       .arg(meant, spokenList(bracketed(holding), QStringLiteral(" ou ")));
}

// Every section and key of the text is one the host knows, each key in a section and given
// once: else what is wrong with the first line that is not.
QString unknownSettingProblem(const QStringList& lines)
{
    QString section;
    bool inSection = false;
    QHash<QString, int> given; // "section/name": its line
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int lineNumber = int(i + 1);
        if (i > 0 && lines.at(i - 1).trimmed().endsWith(u'\\'))
            continue; // the rest of a value
        QString line = lines.at(i).trimmed();
        if (i == 0 && line.startsWith(u'\uFEFF'))
            line = line.mid(1).trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            section = line.mid(1, line.size() - 2).trimmed();
            inSection = true;
            if (!SettingsKeys::sections().contains(section))
                return unknownSection(section, lineNumber);
            continue;
        }
        const QString name = line.left(line.indexOf(u'=')).trimmed();
        if (!inSection)
            return keyOutsideSections(name, lineNumber);
        if (!SettingsKeys::knows(section, name))
            return unknownKey(section, name, lineNumber);
        const QString key = section + u'/' + name;
        if (const auto first = given.constFind(key); first != given.cend())
            return QStringLiteral("tem na linha %1 a chave %2 de [%3] outra vez (já dada na linha "
                                  "%4): deixe só uma")
                .arg(lineNumber)
                .arg(name, section)
                .arg(*first);
        given.insert(key, lineNumber);
    }
    return {};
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
    return unknownSettingProblem(lines);
}
