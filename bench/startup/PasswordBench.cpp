// ksv-startup-password: the sign-in's password hashing, for the start-up benchmark.
//
//   ksv-startup-password --sqlite FILE --cheap OPERATOR
//       writes into the file the operator's hash of KSV_PASSWORD made with the cheapest limits
//       libsodium allows: an argon2id text carries its own limits, so ksv-host's normal check of
//       it is then fast and the start-up figure leaves the hashing out (it is timed below).
//   ksv-startup-password --time N
//       times, N times each, PasswordHash::make and PasswordHash::verify (the sign-in's limits)
//       against crypto_pwhash_str and crypto_pwhash_str_verify called directly, on a random
//       password; prints the median of each and the ratio.

#include "PasswordHash.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

#include <sodium.h>

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

namespace {

QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

int fail(const QString& message)
{
    // Returns the exit status 1, so a caller can print the message and leave in one statement.
    QTextStream(stderr) << message << Qt::endl;
    return 1;
}

QByteArray cheapHash(const QByteArray& password)
{
    // The buffer has room for the longest hash text with its closing zero byte, and the QByteArray
    // made from it ends at that zero. A failed hash gives an empty array, which writeCheapHash
    // takes as the error.
    std::array<char, crypto_pwhash_STRBYTES> hash{};
    if (crypto_pwhash_str_alg(
            hash.data(), password.constData(), password.size(), crypto_pwhash_argon2id_OPSLIMIT_MIN,
            crypto_pwhash_argon2id_MEMLIMIT_MIN, crypto_pwhash_ALG_ARGON2ID13) != 0)
        return {};
    return QByteArray(hash.data());
}

int writeCheapHash(const QString& fileName, const QString& operatorCode)
{
    // Tests only that the variable exists: one set to an empty text passes and is hashed as an
    // empty password.
    if (!qEnvironmentVariableIsSet("KSV_PASSWORD"))
        return fail(QStringLiteral("KSV_PASSWORD is not set"));
    const QByteArray hash = cheapHash(qEnvironmentVariable("KSV_PASSWORD").toUtf8());
    if (hash.isEmpty())
        return fail(QStringLiteral("libsodium could not hash"));
    // The result lives outside the block because the query and the database handle must both be
    // destroyed before removeDatabase. Qt otherwise finds the connection still in use.
    int result = 0;
    {
        QSqlDatabase database =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        database.setDatabaseName(fileName);
        if (!database.open())
            return fail(database.lastError().text());
        QSqlQuery query(database);
        query.prepare(QStringLiteral("UPDATE OPERADOR SET DSSENHAHASH = ? WHERE CDOPERADOR = ?"));
        query.addBindValue(QString::fromLatin1(hash));
        query.addBindValue(operatorCode);
        // An UPDATE that matches no row still executes without error, so the row count is what
        // reveals an unknown operator code.
        if (!query.exec() || query.numRowsAffected() != 1)
            result = fail(QStringLiteral("operator %1 not updated: %2")
                              .arg(operatorCode, query.lastError().text()));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    return result;
}

// Times each run on its own and returns the middle of the sorted times. With an even count it
// takes the upper of the two middle ones: 4 runs give index 2, the third smallest. It needs at
// least one run, which main ensures.
double medianMs(int times, const std::function<void()>& work)
{
    std::vector<double> ms;
    for (int i = 0; i < times; ++i) {
        QElapsedTimer clock;
        clock.start();
        work();
        ms.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// The ratio divides the wrapper's time by that of the direct libsodium call: 66 ms over a floor of
// 60 ms prints 1.10.
void report(const char* what, double ms, double floorMs)
{
    out() << what << " ms=" << QString::number(ms, 'f', 1)
          << " floor=" << QString::number(floorMs, 'f', 1)
          << " ratio=" << QString::number(ms / floorMs, 'f', 2) << Qt::endl;
}

int timeHashing(int times)
{
    if (sodium_init() < 0)
        return fail(QStringLiteral("libsodium could not start"));
    // A random 64-bit number written in base 36, so at most 13 digits and lower-case letters. The
    // bytes are converted once here, outside the timed direct calls.
    const QString password = QString::number(QRandomGenerator::system()->generate64(), 36);
    const QByteArray bytes = password.toUtf8();
    QByteArray made;
    // The last hash made stays in made, and the verify runs below check against it. The direct
    // calls leave theirs in direct in the same way.
    const double makeMs = medianMs(times, [&] { made = PasswordHash::make(password); });
    std::array<char, crypto_pwhash_STRBYTES> direct{};
    const double makeFloor = medianMs(times, [&] {
        if (crypto_pwhash_str(direct.data(), bytes.constData(), bytes.size(),
                              crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
            fail(QStringLiteral("crypto_pwhash_str failed"));
    });
    // One flag gathers the outcome of both verify series. The verification stands to the left of
    // && in each, so it still runs after a mismatch; the other way round, short-circuiting would
    // skip the hashing and shorten the times.
    bool matched = true;
    const double verifyMs =
        medianMs(times, [&] { matched = PasswordHash::verify(made, password) && matched; });
    const double verifyFloor = medianMs(times, [&] {
        matched = crypto_pwhash_str_verify(direct.data(), bytes.constData(), bytes.size()) == 0 &&
                  matched;
    });
    if (!matched)
        return fail(QStringLiteral("a hash did not match its password"));
    out() << "hashing: argon2id m=" << crypto_pwhash_MEMLIMIT_INTERACTIVE / 1024
          << "KiB t=" << crypto_pwhash_OPSLIMIT_INTERACTIVE << ", median of " << times << Qt::endl;
    report("make", makeMs, makeFloor);
    report("verify", verifyMs, verifyFloor);
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions(
        {{QStringLiteral("sqlite"), QStringLiteral("database file"), QStringLiteral("file")},
         {QStringLiteral("cheap"), QStringLiteral("operator"), QStringLiteral("operator")},
         {QStringLiteral("time"), QStringLiteral("repetitions"), QStringLiteral("n")}});
    parser.process(app);
    // This option wins when the others are given too. A value that is not a number converts to 0
    // and is raised to 1, which keeps the list of times in medianMs from being empty.
    if (parser.isSet(QStringLiteral("time")))
        return timeHashing(std::max(1, parser.value(QStringLiteral("time")).toInt()));
    if (parser.isSet(QStringLiteral("cheap")) && parser.isSet(QStringLiteral("sqlite")))
        return writeCheapHash(parser.value(QStringLiteral("sqlite")),
                              parser.value(QStringLiteral("cheap")));
    return fail(QStringLiteral("usage: --sqlite FILE --cheap OPERATOR | --time N"));
}
