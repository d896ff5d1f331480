#pragma once

#include "rtl/AnsiString.h"

#include <QObject>

namespace gul {

// A form's keyed texts: each line of Messages is a key, "|", and the text. Code names a message
// by its key, so a text can change without touching the code that shows it.
class TMessages : public QObject {
    Q_OBJECT
    Q_PROPERTY(rtl::AnsiStringList Messages READ Messages WRITE SetMessages)

public:
    explicit TMessages(QObject* owner = nullptr);

    const rtl::AnsiStringList& Messages() const { return messages_; }
    void SetMessages(const rtl::AnsiStringList& lines) { messages_ = lines; }

    // The text after the first "|" of the first line whose key (what comes before it) is exactly
    // `key`. A key no line holds is a fault of the program: raises rtl::Exception naming it.
    rtl::AnsiString Msg(const rtl::AnsiString& key) const;
    rtl::AnsiString Msg(const char* key) const { return Msg(rtl::AnsiString(key)); }

private:
    rtl::AnsiStringList messages_;
};

} // namespace gul
