#include "PasswordHash.h"

#include "SecretText.h"

#include "rtl/Exception.h"

#include <sodium.h>

#include <array>

namespace {

// The digest length of libsodium's crypto_pwhash_str texts.
constexpr std::size_t kDigestBytes = 32;

QByteArray base64(const QByteArray& bytes)
{
    return bytes.toBase64(QByteArray::OmitTrailingEquals);
}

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

bool PasswordHash::isArgon2id(const QByteArray& hash)
{
    return hash.startsWith(crypto_pwhash_argon2id_STRPREFIX);
}

const QByteArray& PasswordHash::unmatchable()
{
    // A hash text of the same limits whose salt and digest are random bytes nobody knows:
    // checking a password against it does the whole work and matches none, and writing it down
    // costs nothing (hashing something at start-up took its time and 64 MiB before any window).
    static const QByteArray hash = [] {
        startSodium();
        std::array<unsigned char, crypto_pwhash_SALTBYTES + kDigestBytes> random{};
        randombytes_buf(random.data(), random.size());
        const QByteArray bytes(reinterpret_cast<const char*>(random.data()), random.size());
        sodium_memzero(random.data(), random.size());
        const QByteArray made =
            QStringLiteral("%1v=19$m=%2,t=%3,p=1$%4$%5")
                .arg(QLatin1String(crypto_pwhash_argon2id_STRPREFIX))
                .arg(crypto_pwhash_MEMLIMIT_INTERACTIVE / 1024)
                .arg(crypto_pwhash_OPSLIMIT_INTERACTIVE)
                .arg(QLatin1String(base64(bytes.first(crypto_pwhash_SALTBYTES))),
                     QLatin1String(base64(bytes.sliced(crypto_pwhash_SALTBYTES))))
                .toLatin1();
        // libsodium reads it back: a text it could not read would be refused at once, no work.
        if (crypto_pwhash_str_needs_rehash(made.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                           crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
            throw rtl::Exception(
                QStringLiteral("A biblioteca de criptografia não aceitou o resumo de referência."));
        return made;
    }();
    return hash;
}
