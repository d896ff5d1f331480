/*
 * Records what the base report screen calls on it, for tests to compare: the form handlers note
 * their name and the list's count after the base has run, and the hook notes the parameter names
 * before it may stop the run.
 */
#include "TTestReportScreen.h"

#include "gul/Consiste.h"
#include "qr/Qrddlgs.h"
#include "rtl/TDateTime.h"

#include <QDate>

TTestReportScreen::TTestReportScreen(QWidget* parent) : frm::TfrmDadosGerRel(parent)
{
}

void TTestReportScreen::FormCreate(QObject* Sender)
{
    frm::TfrmDadosGerRel::FormCreate(Sender);
    events << QStringLiteral("FormCreate %1").arg(cbbReportNames->count());
}

void TTestReportScreen::FormActivate(QObject* Sender)
{
    frm::TfrmDadosGerRel::FormActivate(Sender);
    events << QStringLiteral("FormActivate %1").arg(cbbReportNames->count());
}

void TTestReportScreen::rpddPadraoBeforeGetQueryParams(db::TParams* Params, bool& Value)
{
    QStringList names;
    for (const db::TParam& param : *Params)
        names << param.Name().toUnicode();
    hookCalls << names;
    if (abortRun)
        Consiste::MensErro(msgPadrao->Msg("Teste_Erro"), true);
    // Fills only what the query declares, so a report without parameters goes through unchanged.
    if (Qrddlgs::ExistParam(*Params, rtl::AnsiString("STATUS")))
        Params->ParamByName(QStringLiteral("STATUS")).SetAsString(rtl::AnsiString("A"));
    if (Qrddlgs::ExistParam(*Params, rtl::AnsiString("DATVENIN")))
        Params->ParamByName(QStringLiteral("DATVENIN"))
            .SetAsDateTime(rtl::TDateTime::fromDate(QDate(2024, 1, 1)));
}
