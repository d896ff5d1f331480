/*
 * Translates a mask in the platform's syntax into QLineEdit's input-mask syntax, and turns what
 * the edit shows back into the text the program reads. The constructor splits the mask into
 * fields, then walks the first one, building the input mask and, in step with it, one flag per
 * shown position that tells literals from typed characters. textOf depends on that match: it pairs
 * a displayed character with the flag at the same index.
 */
#include "vcl/EditMask.h"

namespace vcl {

namespace {

// The characters QLineEdit reads as mask characters, which a literal has to escape.
bool isQtMaskCharacter(QChar c)
{
    return QStringLiteral("AaNnXx90Dd#HhBb><!\\;[]{}").contains(c);
}

// The platform's mask character as QLineEdit spells it; null for a literal.
QChar qtMaskCharacter(QChar c)
{
    switch (c.unicode()) {
    case 'L':
        return QLatin1Char('A');
    case 'l':
        return QLatin1Char('a');
    case 'A':
        return QLatin1Char('N');
    case 'a':
        return QLatin1Char('n');
    case 'C':
        return QLatin1Char('X');
    case 'c':
        return QLatin1Char('x');
    case '0':
        return QLatin1Char('9');
    case '9':
        return QLatin1Char('0');
    case '#':
        return QLatin1Char('#');
    default:
        return {};
    }
}

// The mask's fields, split at the ";" that no "\" escapes.
QStringList fieldsOf(const QString& mask)
{
    // Starts with one empty field, so last() is valid from the first character and an empty mask
    // still yields a first field.
    QStringList fields{QString()};
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        if (c == QLatin1Char('\\') && i + 1 < mask.size()) {
            // The backslash stays with its character because the constructor still has to read the
            // escape: "\;0" remains one field, unchanged.
            fields.last() += c;
            fields.last() += mask.at(++i);
        } else if (c == QLatin1Char(';')) {
            fields.append(QString());
        } else {
            fields.last() += c;
        }
    }
    return fields;
}

} // namespace

EditMask::EditMask(const rtl::AnsiString& mask) : source_(mask)
{
    const QStringList fields = fieldsOf(mask.toUnicode());
    const QString& pattern = fields.first();
    // A missing or empty field keeps the member's default: "99;;*" saves the literals and shows *
    // for an empty position.
    if (fields.size() > 1 && !fields.at(1).isEmpty())
        savesLiterals_ = fields.at(1) != QLatin1String("0");
    if (fields.size() > 2 && !fields.at(2).isEmpty())
        blank_ = fields.at(2).front();
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        // Dropped, since QLineEdit would read "!" as the end of case conversion.
        if (c == QLatin1Char('!'))
            continue;
        // Tested ahead of the single signs, or "<>" would come out as two conversions. Case marks
        // take up no position, so they add no flag.
        if (c == QLatin1Char('<') && i + 1 < pattern.size() && pattern.at(i + 1) == '>') {
            inputMask_ += QLatin1Char('!');
            ++i;
            continue;
        }
        if (c == QLatin1Char('>') || c == QLatin1Char('<')) {
            inputMask_ += c;
            continue;
        }
        QChar literal = c;
        if (c == QLatin1Char('\\') && i + 1 < pattern.size()) {
            literal = pattern.at(++i);
        } else if (const QChar maskCharacter = qtMaskCharacter(c); !maskCharacter.isNull()) {
            inputMask_ += maskCharacter;
            positions_.append(false);
            continue;
        } else if (c == QLatin1Char('_')) {
            literal = QLatin1Char(' ');
        }
        // "99/99" becomes "00/00;_" with the flags false, false, true, false, false.
        if (isQtMaskCharacter(literal))
            inputMask_ += QLatin1Char('\\');
        inputMask_ += literal;
        positions_.append(true);
    }
    // An empty mask gets no suffix and leaves inputMask_ empty, which QLineEdit takes as no mask.
    if (!positions_.isEmpty())
        inputMask_ += QLatin1Char(';') + blank_;
}

QString EditMask::textOf(const QString& displayed) const
{
    QString text;
    for (qsizetype i = 0; i < positions_.size() && i < displayed.size(); ++i) {
        const QChar shown = displayed.at(i);
        if (positions_.at(i)) {
            if (savesLiterals_)
                text += shown;
        } else {
            // With the mask "99/99;0;_", a displayed "1_/23" gives "1 23": the blank turns into a
            // space and the slash is left out.
            text += shown == blank_ ? QLatin1Char(' ') : shown;
        }
    }
    return text;
}

} // namespace vcl
