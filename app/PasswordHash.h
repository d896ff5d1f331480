#pragma once

#include <QByteArray>
#include <QString>

// Operators' passwords as libsodium crypto_pwhash_str texts: argon2id, salted, with the
// interactive work limits. Throws rtl::Exception when libsodium cannot start or cannot hash.
class PasswordHash {
public:
    static QByteArray make(const QString& password);
    static bool verify(const QByteArray& hash, const QString& password);
    static bool isArgon2id(const QByteArray& hash);
    // A hash text of the sign-in's limits that no password matches; written once, without any
    // hashing, so it costs next to nothing.
    static const QByteArray& unmatchable();
    // Writes the unmatchable hash ahead.
    static void prepare() { unmatchable(); }
};
