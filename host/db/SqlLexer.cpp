/*
 * Cuts an SQL text into tokens in one pass from left to right. step() looks at the current
 * character and the next: a special piece has its end found by a helper and goes through add(),
 * while any other character just moves at_ on and so joins the pending run of code. run() closes
 * the last such run. Tokens carry positions and lengths, not text, so a caller reads them against
 * the same string.
 */
#include "db/SqlLexer.h"

namespace db {

namespace {

// With `$` included, `:RDB$ID` is one placeholder.
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

bool isTagStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

// Leaves out `$`, which is what ends a tag.
bool isTagChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// Works on a view, so the text must outlive the lexer. Between steps the tokens cover everything
// before codeStart_, and the code from there to at_ is still pending.
class Lexer {
public:
    explicit Lexer(QStringView sql) : sql_(sql) {}

    QList<SqlToken> run()
    {
        while (at_ < sql_.size())
            step();
        closeCode();
        return tokens_;
    }

private:
    // Past the end this gives a null character, which matches none of the tests, so looking ahead
    // needs no bounds check.
    QChar charAt(qsizetype index) const { return index < sql_.size() ? sql_[index] : QChar(); }

    void step()
    {
        const QChar c = sql_[at_];
        const QChar next = charAt(at_ + 1);
        // A cast takes both colons at once; otherwise the second one in `a::int` would start a
        // placeholder named int.
        if (c == u'\'')
            add(SqlTokenKind::QuotedText, quotedEnd());
        else if (c == u'"')
            add(SqlTokenKind::QuotedName, quotedEnd());
        else if (c == u'-' && next == u'-')
            add(SqlTokenKind::LineComment, lineCommentEnd());
        else if (c == u'/' && next == u'*')
            add(SqlTokenKind::BlockComment, blockCommentEnd());
        else if (c == u':' && next == u':')
            add(SqlTokenKind::Cast, at_ + 2);
        else if (c == u':' && isNameChar(next))
            add(SqlTokenKind::Placeholder, nameEnd(at_ + 1));
        else if (c == u';')
            add(SqlTokenKind::Semicolon, at_ + 1);
        else if (const qsizetype tagLength = dollarTagLength(); tagLength > 0)
            add(SqlTokenKind::DollarQuoted, dollarQuotedEnd(tagLength));
        else
            ++at_;
    }

    // Ends the run of code before `at_`, then adds the token from `at_` to `end`.
    void add(SqlTokenKind kind, qsizetype end)
    {
        // Must run before at_ moves, as it measures the pending code up to at_.
        closeCode();
        tokens_.append({kind, at_, end - at_});
        at_ = end;
        codeStart_ = end;
    }

    void closeCode()
    {
        // Two special tokens side by side leave no empty run of code between them.
        if (at_ > codeStart_)
            tokens_.append({SqlTokenKind::Code, codeStart_, at_ - codeStart_});
        codeStart_ = at_;
    }

    // Gives the index after the closing quote. In `'it''s'` the pair at 3 and 4 is jumped over,
    // and the quote at 6 gives 7.
    qsizetype quotedEnd() const
    {
        const QChar quote = sql_[at_];
        qsizetype index = at_ + 1;
        while (index < sql_.size()) {
            if (sql_[index] != quote)
                ++index;
            else if (charAt(index + 1) == quote)
                index += 2;
            else
                return index + 1;
        }
        return index;
    }

    qsizetype lineCommentEnd() const
    {
        const qsizetype lineEnd = sql_.indexOf(u'\n', at_);
        return lineEnd < 0 ? sql_.size() : lineEnd + 1;
    }

    qsizetype blockCommentEnd() const
    {
        const qsizetype close = sql_.indexOf(u"*/", at_ + 2);
        return close < 0 ? sql_.size() : close + 2;
    }

    qsizetype nameEnd(qsizetype start) const
    {
        qsizetype index = start;
        while (index < sql_.size() && isNameChar(sql_[index]))
            ++index;
        return index;
    }

    // The length of the opening `$tag$` at `at_`, both dollars included; 0 when none opens there.
    // A dollar inside a name (Firebird's RDB$RELATIONS) opens nothing, nor does `$1`.
    qsizetype dollarTagLength() const
    {
        if (sql_[at_] != u'$' || (at_ > 0 && isNameChar(sql_[at_ - 1])))
            return 0;
        qsizetype index = at_ + 1;
        if (index < sql_.size() && isTagStart(sql_[index])) {
            while (index < sql_.size() && isTagChar(sql_[index]))
                ++index;
        }
        // `$$` gives 2 and `$body$` gives 6.
        return charAt(index) == u'$' ? index + 1 - at_ : 0;
    }

    qsizetype dollarQuotedEnd(qsizetype tagLength) const
    {
        const QStringView tag = sql_.mid(at_, tagLength);
        // Only the identical tag closes the body, so a `$$` inside `$body$` stays part of it.
        const qsizetype close = sql_.indexOf(tag, at_ + tagLength);
        return close < 0 ? sql_.size() : close + tagLength;
    }

    QStringView sql_;
    qsizetype at_ = 0;
    qsizetype codeStart_ = 0;
    QList<SqlToken> tokens_;
};

} // namespace

QList<SqlToken> TokenizeSql(QStringView sql)
{
    return Lexer(sql).run();
}

} // namespace db
