#pragma once

#include "rtl/AnsiString.h"

#include <QList>
#include <QString>

namespace vcl {

// An edit mask in the platform's syntax, "mask;save literals;blank" ("!99/99/9999;1;_"): 0 a
// digit, 9 an optional digit, # a digit or sign, L/l a letter, A/a a letter or digit, C/c any
// character (upper case: required), > < <> case conversion, \ a literal, ! optional characters
// as leading blanks; any other character stands for itself. The second field, 0, leaves the
// literals out of the text; the third is the character that shows an empty position.
class EditMask {
public:
    EditMask() = default;
    explicit EditMask(const rtl::AnsiString& mask);

    bool isEmpty() const { return positions_.isEmpty(); }
    const rtl::AnsiString& source() const { return source_; }
    // The same mask in QLineEdit's input-mask syntax.
    const QString& inputMask() const { return inputMask_; }
    bool savesLiterals() const { return savesLiterals_; }
    QChar blank() const { return blank_; }

    // The platform's Text for what the edit shows: empty positions as spaces, the literals kept
    // only when the mask saves them.
    QString textOf(const QString& displayed) const;

private:
    rtl::AnsiString source_;
    QString inputMask_;
    QList<bool> positions_; // one per shown character: true for a literal
    bool savesLiterals_ = true;
    QChar blank_ = QLatin1Char('_');
};

} // namespace vcl
