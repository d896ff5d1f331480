#pragma once

#include <QByteArray>
#include <QString>

// A password's UTF-8 bytes for the time libsodium needs them; wiped when it goes.
class SecretText {
public:
    explicit SecretText(const QString& text);
    ~SecretText();
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;

    const char* data() const { return bytes_.constData(); }
    unsigned long long size() const { return static_cast<unsigned long long>(bytes_.size()); }

private:
    QByteArray bytes_;
};
