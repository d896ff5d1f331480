#include "db/ConnectionFailure.h"

#include <QRegularExpression>

#include <array>

namespace db {

namespace {

// driverSays is matched as Latin-1 and stays plain ASCII; reason is decoded as UTF-8 and may carry
// accents.
struct KnownFailure {
    const char* driverSays;
    const char* reason;
};

// The words of unixODBC's driver manager, of the PostgreSQL client library (psqlODBC) and of the
// Firebird client, which do not change with the language.
const std::array<KnownFailure, 10> kKnownFailures{{
    {"Data source name not found",
     "a fonte de dados ODBC não está definida (odbc.ini) ou não indica o seu driver."},
    {"Can't open lib",
     "o driver ODBC da fonte de dados não foi encontrado ou não pôde ser carregado "
     "(odbcinst.ini)."},
    {"password authentication failed", "o servidor recusou o usuário ou a senha."},
    {"authentication failed", "o servidor recusou o usuário ou a senha."},
    {"Connection refused", "nenhum servidor respondeu no endereço e na porta da fonte de dados."},
    {"timeout expired", "o servidor não respondeu a tempo."},
    {"Your user name and password are not defined", "o servidor recusou o usuário ou a senha."},
    {"Failed to establish a connection",
     "nenhum servidor respondeu no endereço e na porta indicados."},
    {"Failed to locate host machine", "o nome do servidor não foi encontrado."},
    {"I/O error during \"open",
     "o servidor não encontrou ou não pôde abrir o arquivo do banco de dados."},
}};

// A server that refused for want of a free connection: PostgreSQL's SQLSTATE 53300 (its limit,
// a role's or a database's, or the slots kept for superusers), which psqlODBC reports as 08001
// with the server's words; Firebird's isc_max_att_exceeded.
const std::array<const char*, 4> kNoFreeConnection{{
    "too many clients already",
    "too many connections for",
    "remaining connection slots are reserved",
    "Maximum user count exceeded",
}};

} // namespace

bool NoFreeConnection(const QSqlError& error)
{
    const QString driverText = error.databaseText();
    for (const char* words : kNoFreeConnection) {
        if (driverText.contains(QLatin1String(words), Qt::CaseInsensitive))
            return true;
    }
    return error.nativeErrorCode().contains(QLatin1String("53300"));
}

QString NoFreeConnectionReason(const QString& driverText)
{
    return QStringLiteral("o servidor recusou a conexão porque todas as conexões que ele aceita "
                          "estão em uso. Tente de novo em instantes; se continuar, peça ao "
                          "administrador do banco de dados que aumente o limite de conexões do "
                          "servidor ou encerre as conexões esquecidas abertas. (%1)")
        .arg(driverText.trimmed());
}

QString WithoutPasswords(const QString& text)
{
    // A keyword of its own (not the end of another word), in any case, in braces or not, blanks
    // around it and the "="; its value to the next ";", or in braces, where "}}" is a brace of
    // the value and ";" is the value's too, to the closing one (or the end, in a text cut short)
    // and on to the next ";".
    static const QRegularExpression password(
        QStringLiteral("((?<![\\w])\\{?\\s*(?:pwd|password|passwd)\\s*\\}?\\s*=\\s*)"
                       "(\\{(?:[^}]|\\}\\})*(?:\\}|$)[^;]*|[^;]*)"),
        QRegularExpression::CaseInsensitiveOption);
    QString shown = text;
    return shown.replace(password, QStringLiteral("\\1***"));
}

bool HoldsPassword(const QString& text)
{
    return WithoutPasswords(text) != text;
}

QString ShownDatabaseName(const QString& databaseName)
{
    return WithoutPasswords(databaseName);
}

QString ConnectionFailureMessage(const QString& databaseName, const QSqlError& error)
{
    const QString driverText = error.databaseText().trimmed();
    QString reason = error.text();
    if (NoFreeConnection(error))
        return ConnectionFailureMessage(databaseName, NoFreeConnectionReason(driverText));
    for (const KnownFailure& known : kKnownFailures) {
        if (driverText.contains(QLatin1String(known.driverSays), Qt::CaseInsensitive)) {
            reason = QStringLiteral("%1 (%2)").arg(QString::fromUtf8(known.reason), driverText);
            break;
        }
    }
    return ConnectionFailureMessage(databaseName, reason);
}

QString ConnectTimeoutReason(int seconds, const QString& driverText)
{
    const QString reason =
        QStringLiteral("o servidor do banco de dados não respondeu em %1 s.").arg(seconds);
    const QString detail = driverText.trimmed();
    return detail.isEmpty() ? reason : QStringLiteral("%1 Detalhe: %2").arg(reason, detail);
}

QString ConnectionFailureMessage(const QString& databaseName, const QString& reason)
{
    // The driver's words may repeat the connection string.
    return QStringLiteral("Não foi possível conectar ao banco de dados %1: %2")
        .arg(ShownDatabaseName(databaseName), WithoutPasswords(reason));
}

} // namespace db
