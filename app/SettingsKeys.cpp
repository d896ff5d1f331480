/*
 * Holds the table of settings a file may carry and answers questions about it. The sections, a
 * section's keys and the test for a known pair are worked out by walking that one table, so a row
 * added there reaches them all. Those lookups compare text exactly, case included. The search for
 * the nearest name is apart: it works on whatever list the caller hands it, measures each name by
 * edit distance without regard to case, and drops those that are too far.
 */
#include "SettingsKeys.h"

#include <algorithm>
#include <vector>

namespace {

// The edits (a letter put in, taken out or changed) from one text to the other, in one case.
qsizetype editDistance(const QString& from, const QString& to)
{
    // Both in lower case, so a name typed in another case is at distance 0: unknown to knows(),
    // yet the first choice of nearest().
    const QString a = from.toLower();
    const QString b = to.toLower();
    // Two rows are enough: previous[j] is the distance from the first i - 1 letters of a to the
    // first j of b. The extra place is the empty beginning.
    std::vector<qsizetype> previous(b.size() + 1);
    std::vector<qsizetype> current(b.size() + 1);
    for (qsizetype j = 0; j <= b.size(); ++j)
        previous[j] = j;
    for (qsizetype i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (qsizetype j = 1; j <= b.size(); ++j) {
            // A swap of two letters counts as two changes: "databsae" is 2 away from "database".
            const qsizetype changed = previous[j - 1] + (a.at(i - 1) == b.at(j - 1) ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, changed});
        }
        std::swap(previous, current);
    }
    // The last swap left the finished row in previous. With an empty a the loop never ran, and the
    // starting row gives b's length.
    return previous[b.size()];
}

// Close enough to be what was meant: a third of its letters wrong at most (one in a short
// name), or one name a part of the other.
bool closeEnough(const QString& typed, const QString& known, qsizetype distance)
{
    // "host" allows one edit (4 / 3), "database" two (8 / 3).
    if (distance <= std::max<qsizetype>(1, known.size() / 3))
        return true;
    constexpr qsizetype kShortestPart = 3;
    // "connect" is 8 edits from "connect-timeout", over its limit of 5, but passes as a part of
    // it. Under three letters typed, this way is closed.
    return typed.size() >= kShortestPart && (known.contains(typed, Qt::CaseInsensitive) ||
                                             typed.contains(known, Qt::CaseInsensitive));
}

} // namespace

// Built at the first call and kept for the program's life, so the reference stays valid. The order
// of the rows is the order sections() and keysOf() give.
const QList<SettingsKeys::Key>& SettingsKeys::all()
{
    static const QList<Key> keys{
        {QStringLiteral("database"), QStringLiteral("kind"),
         QStringLiteral("sqlite, firebird, mssql, oracle ou odbc")},
        {QStringLiteral("database"), QStringLiteral("path"),
         QStringLiteral("o arquivo SQLite; no Firebird, o caminho ou o apelido do banco; no ODBC, "
                        "a fonte de dados ou a cadeia de conexão")},
        {QStringLiteral("database"), QStringLiteral("host"),
         QStringLiteral("o servidor Firebird (nome ou endereço)")},
        {QStringLiteral("database"), QStringLiteral("port"),
         QStringLiteral("a porta do servidor, de 1 a 65535 (vazia: a padrão do Firebird, 3050)")},
        {QStringLiteral("database"), QStringLiteral("user"),
         QStringLiteral("o usuário do servidor; a senha nunca vai aqui: vem de KSV_DB_PASSWORD")},
        {QStringLiteral("database"), QStringLiteral("connect-timeout"),
         QStringLiteral("quantos segundos, de 1 a 600, uma conexão espera o servidor responder")},
        {QStringLiteral("database"), QStringLiteral("free-connection-wait"),
         QStringLiteral("quantos segundos, de 0 a 3600, um relatório espera por uma conexão livre "
                        "quando o servidor não aceita mais conexões")},
        {QStringLiteral("reports"), QStringLiteral("directory"),
         QStringLiteral("a pasta das definições de relatórios (KSV714.json)")},
        {QStringLiteral("packages"), QStringLiteral("directory"),
         QStringLiteral("a pasta dos pacotes (_rtl.so ... PKG_KSV71400.so)")},
        {QStringLiteral("session"), QStringLiteral("operator"),
         QStringLiteral("o operador que a entrada propõe")},
        {QStringLiteral("session"), QStringLiteral("branch"),
         QStringLiteral("a filial que a entrada propõe")},
    };
    return keys;
}

QStringList SettingsKeys::sections()
{
    QStringList names;
    for (const Key& key : all())
        if (!names.contains(key.section))
            names.append(key.section);
    return names;
}

QStringList SettingsKeys::keysOf(const QString& section)
{
    QStringList names;
    for (const Key& key : all())
        if (key.section == section)
            names.append(key.name);
    return names;
}

bool SettingsKeys::knows(const QString& section, const QString& name)
{
    // Section and name must match in the same row: "directory" belongs to "reports" and to
    // "packages", not to "database".
    return std::any_of(all().cbegin(), all().cend(),
                       [&](const Key& key) { return key.section == section && key.name == name; });
}

QString SettingsKeys::nearest(const QString& typed, const QStringList& known)
{
    QString best;
    qsizetype bestDistance = 0;
    for (const QString& name : known) {
        const qsizetype distance = editDistance(typed, name);
        if (!closeEnough(typed, name, distance))
            continue;
        // The strict comparison keeps the earlier of two names equally near.
        if (best.isEmpty() || distance < bestDistance) {
            best = name;
            bestDistance = distance;
        }
    }
    return best;
}
