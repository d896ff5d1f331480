/*
 * Prompts for one line of input, hiding it on a terminal, and turns it from the local encoding
 * into a QString. The raw line is wiped once converted. Asking for confirmation is simply two such
 * reads, so a pipe must supply two lines.
 */
#include "TerminalPasswordReader.h"

#include "SecretText.h"

#include "rtl/Exception.h"

#include <sodium.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

// The terminal's echo off while it lives, when the standard input is a terminal.
class EchoOff {
public:
    EchoOff() : active_(isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved_) == 0)
    {
        if (!active_)
            return;
        termios quiet = saved_;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // TCSAFLUSH also drops what was typed but not yet read, so keys pressed before the prompt
        // do not become part of the password.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    ~EchoOff()
    {
        if (!active_)
            return;
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
        // The person's Enter was not echoed, so the cursor is still on the prompt's line.
        std::fputc('\n', stderr);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    termios saved_{};
    bool active_;
};

void wipe(std::string& text)
{
    if (!text.empty())
        sodium_memzero(text.data(), text.size());
}

} // namespace

std::optional<QString> TerminalPasswordReader::read(const QString& prompt)
{
    std::fputs(prompt.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    std::string line;
    bool gotLine = false;
    {
        const EchoOff echoOff;
        // A last line without a newline still counts, and an empty line is an empty password, not
        // a missing one.
        gotLine = static_cast<bool>(std::getline(std::cin, line));
    }
    if (!gotLine) {
        wipe(line);
        return std::nullopt;
    }
    // getline() removes only the "\n": a piped "abc\r\n" arrives here as "abc\r".
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    QString password = QString::fromLocal8Bit(line.data(), static_cast<qsizetype>(line.size()));
    wipe(line);
    return password;
}

QString TerminalPasswordReader::readConfirmed(const QString& prompt, const QString& confirmPrompt)
{
    const std::optional<QString> first = read(prompt);
    if (!first)
        throw rtl::Exception(QStringLiteral("A senha não foi informada."));
    const std::optional<QString> second = read(confirmPrompt);
    if (!second)
        throw rtl::Exception(QStringLiteral("A confirmação da senha não foi informada."));
    if (*first != *second)
        throw rtl::Exception(QStringLiteral("As senhas não conferem."));
    return *first;
}
