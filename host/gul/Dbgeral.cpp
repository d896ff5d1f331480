#include "gul/Dbgeral.h"

#include "db/TField.h"
#include "gul/CodeList.h"
#include "gul/TADOIBQuery.h"
#include "rtl/Exception.h"
#include "vcl/Components.h"

namespace Dbgeral {

gul::TdtmDBGeral* dtmDBGeral()
{
    return qobject_cast<gul::TdtmDBGeral*>(vcl::FindGlobalRoot(QStringLiteral("dtmDBGeral")));
}

void ListaEmpresaOper(const rtl::AnsiString& operador, rtl::AnsiString& lista)
{
    gul::TdtmDBGeral* module = dtmDBGeral();
    if (!module)
        throw rtl::Exception(QStringLiteral("O módulo de dados dtmDBGeral não foi criado."));
    gul::TADOIBQuery query;
    query.setObjectName(QStringLiteral("qryEmpresaOper"));
    query.SetADOConnection(module->adcGeral());
    query.SetDataBase(module->dtbGeral());
    query.SetTransaction(module->ibtGeral());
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
    lista = gul::JoinCodes(codes);
}

} // namespace Dbgeral
