#pragma once

namespace qr {

// What makes a value a CSV cell, character by character: the one place these rules live. A
// field is put in quotes when it holds a character that would end it or its line, its quotes
// doubled (RFC 4180, with ';' for ','). A text cell is data, never a formula: it keeps no control
// character but the line feed, a tab becomes a blank, and a text that a spreadsheet would run
// gets an apostrophe before it. An amount or a date is written as the formatter gives it, quoted
// by the same rule. CsvBuffer writes by these rules in one pass.
class CsvRules {
public:
    static constexpr char16_t kSeparator = u';';
    static constexpr char16_t kQuote = u'"';
    // What goes before a text a spreadsheet would take for a formula.
    static constexpr char16_t kFormulaGuard = u'\'';

    // Whether a field that holds the character is written in quotes: the separator (';', or a
    // tab between the cells of a copy), a quote, a line feed or a carriage return.
    static constexpr bool needsQuotes(char16_t c, char16_t separator = kSeparator)
    {
        return c == separator || c == kQuote || c == u'\n' || c == u'\r';
    }

    // Whether a text whose first character this is would start a formula: "=", "+", "-", "@",
    // or a tab or a carriage return, which some spreadsheets skip before one.
    static constexpr bool startsAFormula(char16_t first)
    {
        return first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' ||
               first == u'\r';
    }

    // Whether a text cell leaves the character out: every control character (C0, DEL and C1)
    // but the tab, which becomes a blank, and the line feed, which stays.
    static constexpr bool isDroppedFromText(char16_t c)
    {
        return (c < 0x20 && c != u'\t' && c != u'\n') || (c >= 0x7F && c < 0xA0);
    }

    // What a character a text cell keeps becomes in it: a tab a blank, any other itself.
    static constexpr char16_t inText(char16_t c) { return c == u'\t' ? u' ' : c; }
};

} // namespace qr
