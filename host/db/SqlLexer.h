#pragma once

#include <QList>
#include <QStringView>

// The pieces of an SQL text as a database reads it, for the code that looks for placeholders and
// for the code that cuts a script into statements: both must agree on where a quoted text, a
// comment or a procedure body begins and ends.

namespace db {

enum class SqlTokenKind {
    Code,         // words, numbers, operators and white space
    QuotedText,   // '...', a doubled quote inside
    QuotedName,   // "...", a doubled quote inside
    DollarQuoted, // $$...$$ or $tag$...$tag$, a PostgreSQL body
    LineComment,  // -- to the end of the line, its line break included
    BlockComment, // /* ... */
    Cast,         // ::
    Placeholder,  // :NAME
    Semicolon,    // ;
};

struct SqlToken {
    SqlTokenKind kind = SqlTokenKind::Code;
    qsizetype position = 0;
    qsizetype length = 0;
};

// The tokens of the text in the order they stand; together they cover it, and a run of code is
// one token. A quote, a comment or a body left open runs to the end of the text.
QList<SqlToken> TokenizeSql(QStringView sql);

} // namespace db
