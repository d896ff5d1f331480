#include "PasswordHash.h"

#include "SecretText.h"

#include "rtl/Exception.h"

#include <sodium.h>

#include <array>

namespace {

void startSodium()
{
    static const bool started = sodium_init() >= 0;
    if (!started)
        throw rtl::Exception(QStringLiteral("A biblioteca de criptografia não pôde ser iniciada."));
}

} // namespace

QByteArray PasswordHash::make(const QString& password)
{
    startSodium();
    const SecretText secret(password);
    std::array<char, crypto_pwhash_STRBYTES> hash{};
    if (crypto_pwhash_str(hash.data(), secret.data(), secret.size(),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw rtl::Exception(
            QStringLiteral("Não há memória suficiente para calcular o resumo da senha."));
    return QByteArray(hash.data());
}

bool PasswordHash::verify(const QByteArray& hash, const QString& password)
{
    startSodium();
    const SecretText secret(password);
    const QByteArray text = hash.trimmed(); // a CHAR column may pad it
    return crypto_pwhash_str_verify(text.constData(), secret.data(), secret.size()) == 0;
}

void PasswordHash::spendVerifyWork(const QString& password)
{
    verify(unmatchableHash(), password);
}

bool PasswordHash::isArgon2id(const QByteArray& hash)
{
    return hash.startsWith(crypto_pwhash_argon2id_STRPREFIX);
}

const QByteArray& PasswordHash::unmatchableHash()
{
    // The hash of random bytes nobody knows, made once per process with the same limits.
    static const QByteArray hash = [] {
        startSodium();
        std::array<unsigned char, 32> random{};
        randombytes_buf(random.data(), random.size());
        QByteArray made = make(QString::fromLatin1(
            QByteArray(reinterpret_cast<const char*>(random.data()), random.size()).toBase64()));
        sodium_memzero(random.data(), random.size());
        return made;
    }();
    return hash;
}
