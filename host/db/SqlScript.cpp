#include "db/SqlScript.h"

namespace db {

QStringList SplitSqlScript(const QString& script)
{
    QStringList statements;
    QString current;
    const qsizetype length = script.size();
    auto flush = [&] {
        const QString statement = current.trimmed();
        if (!statement.isEmpty())
            statements.append(statement);
        current.clear();
    };

    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = script[i];
        const QChar next = i + 1 < length ? script[i + 1] : QChar();
        if (c == u'-' && next == u'-') {
            // A comment runs to the end of its line and takes no part in the statement.
            while (i < length && script[i] != u'\n')
                ++i;
            current += u'\n';
        } else if (c == u'/' && next == u'*') {
            const qsizetype end = script.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? length : end + 1;
            current += u' ';
        } else if (c == u'\'' || c == u'"') {
            // A doubled quote inside is part of the text and keeps it open.
            const qsizetype start = i;
            for (++i; i < length; ++i) {
                if (script[i] == c) {
                    if (i + 1 < length && script[i + 1] == c)
                        ++i;
                    else
                        break;
                }
            }
            current += script.mid(start, i - start + 1);
        } else if (c == u';') {
            flush();
        } else {
            current += c;
        }
    }
    flush();
    return statements;
}

} // namespace db
