/*
 * Finds placeholders through the SQL lexer and rewrites them as `?`. The list given to
 * ToPositional must come from the same text and be in order, since it copies the gaps between
 * positions: "a=:X or b=:X" becomes "a=? or b=?".
 */
#include "db/SqlPlaceholders.h"

#include "db/SqlLexer.h"

namespace db {

QList<SqlPlaceholder> FindPlaceholders(const QString& sql)
{
    QList<SqlPlaceholder> found;
    for (const SqlToken& token : TokenizeSql(sql)) {
        // The name drops the colon, while position and length still include it.
        if (token.kind == SqlTokenKind::Placeholder)
            found.append(
                {sql.mid(token.position + 1, token.length - 1), token.position, token.length});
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
