/*
 * Looks for codes in the database that the program's strings cannot hold, and words them as one
 * notice for the operator. Three queries fill three lists, each on its own: one that fails leaves
 * its list empty and the others still count. An empty list may therefore mean that nothing was
 * found or that it could not be read.
 */
#include "UnheldCodes.h"

#include "db/AnswerDeadline.h"
#include "db/SessionSlot.h"
#include "rtl/AnsiString.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace {

QStringList unheldCodes(const QString& connectionName, const QString& statement,
                        const QString& operatorCode = {})
{
    // A server that does not answer within the connect timeout leaves the codes unknown; the
    // screen's first read then tells the operator.
    QSqlDatabase connection = QSqlDatabase::database(connectionName, false);
    // The connection was fetched without opening it; a non-empty answer here ends the reading with
    // no codes.
    if (!db::SessionSlot::Reclaim(connection).isEmpty())
        return {};
    // Lives until the return, so it spans the fetching of rows as well as the query.
    const db::AnswerDeadline deadline(connection);
    QSqlQuery query(connection);
    query.setForwardOnly(true);
    if (!query.prepare(statement))
        return {};
    // Null, not empty, means a statement without a parameter: an empty code is still bound to its
    // "?".
    if (!operatorCode.isNull())
        query.addBindValue(operatorCode);
    if (!query.exec())
        return {};
    QStringList codes;
    while (query.next()) {
        // Trimmed first, so padding round a code does not show in the notice.
        const QString code = query.value(0).toString().trimmed();
        if (!rtl::AnsiString::canHold(code))
            codes.append(code);
    }
    return codes;
}

QString part(const QString& kind, const QStringList& codes)
{
    return codes.isEmpty() ? QString() : kind + u' ' + codes.join(QStringLiteral(", "));
}

} // namespace

UnheldCodes UnheldCodes::read(const QString& connectionName, const QString& operatorCode)
{
    UnheldCodes found;
    found.companies =
        unheldCodes(connectionName,
                    QStringLiteral("SELECT CDEMPRESA FROM OPERADOR_EMPRESA WHERE CDOPERADOR = ? "
                                   "ORDER BY CDEMPRESA"),
                    operatorCode);
    found.branches = unheldCodes(connectionName,
                                 QStringLiteral("SELECT CDFILIAL FROM FILIAL ORDER BY CDFILIAL"));
    found.costCentres = unheldCodes(
        connectionName, QStringLiteral("SELECT CDCENTCUST FROM CENTCUST ORDER BY CDCENTCUST"));
    return found;
}

QString UnheldCodes::notice() const
{
    if (isEmpty())
        return {};
    QStringList parts{part(QStringLiteral("empresas"), companies),
                      part(QStringLiteral("filiais"), branches),
                      part(QStringLiteral("centros de custo"), costCentres)};
    // Kinds with nothing found gave an empty part; left in, they would show as stray semicolons.
    // With just branches A and B the text reads "filiais A, B".
    parts.removeAll(QString());
    return QStringLiteral("Há códigos no banco de dados com caracteres que o sistema não guarda "
                          "(fora do conjunto Windows-1252); eles ficam fora das listas e dos "
                          "relatórios: %1. Peça ao administrador que os troque.")
        .arg(parts.join(QStringLiteral("; ")));
}
