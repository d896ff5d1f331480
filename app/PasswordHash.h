#pragma once

#include <QByteArray>
#include <QString>

// Operators' passwords as libsodium crypto_pwhash_str texts: argon2id, salted, with the
// interactive work limits. Throws rtl::Exception when libsodium cannot start or cannot hash.
class PasswordHash {
public:
    static QByteArray make(const QString& password);
    static bool verify(const QByteArray& hash, const QString& password);
    // The work of a verify against a hash that no password matches: what checking an unknown
    // operator spends, so that the answer takes as long as for a known one.
    static void spendVerifyWork(const QString& password);
    static bool isArgon2id(const QByteArray& hash);
    // Writes the unmatchable hash ahead (no hashing: it costs next to nothing).
    static void prepare() { unmatchableHash(); }

private:
    static const QByteArray& unmatchableHash();
};
