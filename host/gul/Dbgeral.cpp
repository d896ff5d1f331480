#include "gul/Dbgeral.h"

#include "db/AnswerDeadline.h"
#include "db/EDatabaseError.h"
#include "db/TField.h"
#include "gul/CodeList.h"
#include "gul/SqlDialect.h"
#include "gul/TADOIBQuery.h"
#include "rtl/Exception.h"
#include "vcl/Components.h"

#include <QSqlDatabase>

namespace Dbgeral {

namespace {

// The connection the module's queries read through (as TADOIBQuery routes them), opened again
// first when it was lost; invalid when none is connected (the query then says so).
QSqlDatabase readingConnection(const gul::TdtmDBGeral& module)
{
    if (gul::TADOConnection* general = module.adcGeral(); general->Connected()) {
        general->Reconnect();
        return QSqlDatabase::database(general->ConnectionName(), false);
    }
    if (gul::TIBDatabase* interBase = module.dtbGeral(); interBase->Connected()) {
        interBase->Reconnect();
        return interBase->Database();
    }
    return {};
}

QList<rtl::AnsiString> readCompanies(const gul::TdtmDBGeral& module,
                                     const rtl::AnsiString& operador,
                                     const db::AnswerDeadline& deadline)
{
    gul::TADOIBQuery query;
    query.setObjectName(QStringLiteral("qryEmpresaOper"));
    query.SetADOConnection(module.adcGeral());
    query.SetDataBase(module.dtbGeral());
    query.SetTransaction(module.ibtGeral());
    // A connection the deadline cut is no lost one to open again: its server did not answer.
    query.SetReconnectWhen([&deadline] { return !deadline.expired(); });
    query.SetSQL({rtl::AnsiString("SELECT CDEMPRESA FROM OPERADOR_EMPRESA"),
                  rtl::AnsiString("WHERE CDOPERADOR = :CDOPERADOR"),
                  rtl::AnsiString("ORDER BY CDEMPRESA")});
    query.ParamByName(QStringLiteral("CDOPERADOR")).SetAsString(operador);
    query.Open();
    QList<rtl::AnsiString> codes;
    for (db::TDataSet* records = query.Query(); !records->Eof(); records->Next()) {
        // A code the text cannot hold would become another ("?4"): it is left out (the host
        // tells the operator of such codes when they sign in).
        const QString code = records->FieldByName(QStringLiteral("CDEMPRESA"))->Value().toString();
        if (rtl::AnsiString::canHold(code))
            codes.append(rtl::AnsiString::fromUnicode(code));
    }
    return codes;
}

} // namespace

gul::TdtmDBGeral* dtmDBGeral()
{
    return qobject_cast<gul::TdtmDBGeral*>(vcl::FindGlobalRoot(QStringLiteral("dtmDBGeral")));
}

void ListaEmpresaOper(const rtl::AnsiString& operador, rtl::AnsiString& lista)
{
    gul::TdtmDBGeral* module = dtmDBGeral();
    if (!module)
        throw rtl::Exception(QStringLiteral("O módulo de dados dtmDBGeral não foi criado."));
    // Read at each activation of a screen, on the window's thread: a Firebird server that stopped
    // answering holds the window no longer than the connection's connect timeout, then the read
    // is cancelled (the connection cut, and the next use connects again). A cancel does not reach
    // an ODBC statement; SQLite has no server and waits for a lock by its own busy timeout.
    db::AnswerDeadline deadline(readingConnection(*module));
    QList<rtl::AnsiString> codes;
    try {
        codes = readCompanies(*module, operador, deadline);
        deadline.dismiss();
    } catch (const db::EDatabaseError& failure) {
        deadline.dismiss();
        if (!deadline.expired())
            throw;
        throw db::EDatabaseError(
            QStringLiteral("Não foi possível ler as empresas do operador %1: %2")
                .arg(operador.toUnicode(), deadline.reason(failure.message())));
    }
    lista = gul::JoinCodes(codes);
}

} // namespace Dbgeral
