#pragma once

#include "qr/CsvRules.h"

#include <QByteArray>
#include <QDate>
#include <QStringView>

namespace qr {

// The bytes of a CSV file as its cells are made: UTF-8, each field read once, straight into one
// buffer kept from line to line, so that a row costs no text of its own and the file is written
// in large pieces. Fields are separated by ';' and quoted by the rules of CsvRules; lines end
// with CRLF. UTF-16 is turned into UTF-8 as QString::toUtf8 does (an unpaired surrogate becomes
// '?'), so a cell's bytes are those of the text it stands for.
class CsvBuffer {
public:
    // Fields separated by `separator` (CsvRules::kSeparator in a file).
    explicit CsvBuffer(char16_t separator = CsvRules::kSeparator);

    // Starts the next field of the line (a ';' before every field but the first).
    void nextField();
    void endLine();

    // A text as data, by CsvRules: no control character (a line feed stays, a tab becomes a
    // blank) and an apostrophe before a text a spreadsheet would take for a formula.
    void appendText(QStringView text);
    // A text written as it is (an amount or a date in the formatter's form).
    void appendVerbatim(QStringView text);
    // Bytes already made into a field (or several, with their separators).
    void appendBytes(const QByteArray& bytes) { bytes_.append(bytes); }

    // A number rounded to `places` decimals as the formatter rounds it (half away from zero, from
    // the shortest decimal that reads back as the same double), with a decimal comma. False,
    // with nothing written, for a number this does not take (not finite, or too large to be held
    // in whole cents): the formatter's own text is then the cell.
    [[nodiscard]] bool appendDecimal(double value, int places);
    // A whole number with `places` zero decimals after a decimal comma.
    void appendWhole(qlonglong value, int places);
    // A date as dd/mm/yyyy; false, with nothing written, for a date outside the years 1000 to
    // 9999 (the formatter's own text is then the cell).
    [[nodiscard]] bool appendDate(QDate date);
    // A text that starts with an ISO date (yyyy-mm-dd, a time or anything else may follow) as
    // dd/mm/yyyy; false, with nothing written, for any other text.
    [[nodiscard]] bool appendIsoDate(QStringView text);

    qsizetype size() const { return bytes_.size(); }
    const QByteArray& bytes() const { return bytes_; }
    // Empties the buffer, keeping its room.
    void clear() { bytes_.resize(0); }

private:
    void appendField(QStringView text, bool inert);
    void appendDigits(qlonglong value, int width);

    QByteArray bytes_;
    char16_t separator_;
    bool lineStarted_ = false;
};

} // namespace qr
