#include "db/SqlPlaceholders.h"

namespace db {

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// Just past the quoted run that opens at `start`; a doubled quote stays inside the run.
qsizetype skipQuoted(const QString& sql, qsizetype start)
{
    const QChar quote = sql[start];
    qsizetype at = start + 1;
    while (at < sql.size()) {
        if (sql[at] != quote) {
            ++at;
            continue;
        }
        if (at + 1 < sql.size() && sql[at + 1] == quote) {
            at += 2;
            continue;
        }
        return at + 1;
    }
    return at;
}

qsizetype skipLineComment(const QString& sql, qsizetype start)
{
    const qsizetype lineEnd = sql.indexOf(u'\n', start);
    return lineEnd < 0 ? sql.size() : lineEnd + 1;
}

qsizetype skipBlockComment(const QString& sql, qsizetype start)
{
    const qsizetype close = sql.indexOf(QStringLiteral("*/"), start + 2);
    return close < 0 ? sql.size() : close + 2;
}

qsizetype nameEnd(const QString& sql, qsizetype start)
{
    qsizetype at = start;
    while (at < sql.size() && isNameChar(sql[at]))
        ++at;
    return at;
}

} // namespace

QList<SqlPlaceholder> FindPlaceholders(const QString& sql)
{
    QList<SqlPlaceholder> found;
    qsizetype at = 0;
    while (at < sql.size()) {
        const QChar c = sql[at];
        const QChar next = at + 1 < sql.size() ? sql[at + 1] : QChar();
        if (c == u'\'' || c == u'"') {
            at = skipQuoted(sql, at);
        } else if (c == u'-' && next == u'-') {
            at = skipLineComment(sql, at);
        } else if (c == u'/' && next == u'*') {
            at = skipBlockComment(sql, at);
        } else if (c == u':' && next == u':') {
            at += 2;
        } else if (c == u':' && isNameChar(next)) {
            const qsizetype end = nameEnd(sql, at + 1);
            found.append({sql.mid(at + 1, end - at - 1), at, end - at});
            at = end;
        } else {
            ++at;
        }
    }
    return found;
}

QString ToPositional(const QString& sql, const QList<SqlPlaceholder>& placeholders)
{
    QString positional;
    positional.reserve(sql.size());
    qsizetype copied = 0;
    for (const SqlPlaceholder& placeholder : placeholders) {
        positional += QStringView(sql).mid(copied, placeholder.position - copied);
        positional += u'?';
        copied = placeholder.position + placeholder.length;
    }
    positional += QStringView(sql).mid(copied);
    return positional;
}

} // namespace db
