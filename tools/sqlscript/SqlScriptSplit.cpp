/*
 * Rebuilds statements from the lexer's tokens and cuts at semicolon tokens, so a semicolon within
 * a longer token stays in the text.
 */
#include "SqlScriptSplit.h"

#include "db/SqlLexer.h"

namespace sqlscript {

QStringList SplitSqlScript(const QString& script)
{
    QStringList statements;
    QString current;
    auto flush = [&] {
        const QString statement = current.trimmed();
        if (!statement.isEmpty())
            statements.append(statement);
        current.clear();
    };

    for (const db::SqlToken& token : db::TokenizeSql(script)) {
        switch (token.kind) {
        case db::SqlTokenKind::Semicolon:
            flush();
            break;
        case db::SqlTokenKind::LineComment:
            current += u'\n';
            break;
        case db::SqlTokenKind::BlockComment:
            current += u' ';
            break;
        default:
            current += QStringView(script).mid(token.position, token.length);
            break;
        }
    }
    // The last statement may lack its semicolon; a blank remainder adds nothing.
    flush();
    return statements;
}

} // namespace sqlscript
