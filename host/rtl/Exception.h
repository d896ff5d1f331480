#pragma once

#include "rtl/AnsiString.h"

#include <QString>

#include <exception>
#include <string>

namespace rtl {

// The base of every failure the host raises. Its message is the text a user reads.
class Exception : public std::exception {
public:
    explicit Exception(QString message);
    explicit Exception(const AnsiString& message) : Exception(message.toUnicode()) {}

    const QString& message() const { return message_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    QString message_;
    std::string utf8_;
};

// The silent abort: ends the operation that is under way without a word. The toolkit swallows it
// where an input event enters it; an operation that calls a handler itself lets it reach it.
class EAbort : public Exception {
public:
    EAbort();
};

// Raises the silent abort.
[[noreturn]] void Abort();

} // namespace rtl
