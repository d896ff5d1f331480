#pragma once

#include <QString>

#include <optional>

// Reads a password from the standard input: on a terminal with the echo off, else (a pipe) a
// line as it comes. The prompt goes to the standard error.
class TerminalPasswordReader {
public:
    // Nothing when the input ends first.
    static std::optional<QString> read(const QString& prompt);
    // Reads it twice; throws rtl::Exception when the two differ or the input ends.
    static QString readConfirmed(const QString& prompt, const QString& confirmPrompt);
};
