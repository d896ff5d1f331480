/*
 * Runs a report's filter screen: it gathers dates, values, companies, branches, cost centres and a
 * status, checks them and writes them to the report's parameters. IniProc leads to CriaRatDespesa,
 * which creates the form when boIdCriado is false and then shows it. The lookup buttons hand the
 * unit's list strings to the shared search, and rpddPadraoBeforeGetQueryParams reads the same
 * strings once the Vd_ checks have passed. FormActivate has to run before either of them uses
 * stEmpOper.
 */
#include "screen/Cli_ksv71400.h"

#include "db/TDataSource.h"
#include "db/TParams.h"
#include "gul/Consiste.h"
#include "gul/Dbgeral.h"
#include "gul/Gulvira.h"
#include "gul/Pesqlista.h"
#include "gul/TADOIBQuery.h"
#include "gul/TADOIBStringField.h"
#include "gul/TBtnPesquisa.h"
#include "gul/TDateEditPlus.h"
#include "gul/TMessages.h"
#include "gul/TNetConnection.h"
#include "gul/TNumberEdit.h"
#include "qr/Qrddlgs.h"
#include "rtl/PackageInfo.h"
#include "vcl/Graphics.h"
#include "vcl/TApplication.h"
#include "vcl/TComboBox.h"
#include "vcl/TGroupBox.h"
#include "vcl/TLabel.h"
#include "vcl/TRadioButton.h"

#include <array>
#include <exception>

namespace Cli_ksv71400 {

// Null until the form is first created. CriaRatDespesa decides by boIdCriado, not by this pointer.
TfrmRatDespesa* frmRatDespesa = nullptr;
bool boIdCriado = false;

namespace {

// The filter state: the module's, not a screen's. It lives from load to unload and survives the
// screen's closing; nothing outside this unit reaches it.
rtl::AnsiString stListaEmp;
// Filled in FormActivate. It is the company filter when all companies are chosen, and the
// parameter of the company query.
rtl::AnsiString stEmpOper;
rtl::AnsiString stListaFilial;
rtl::AnsiString stListaCCusto;

rtl::UnitLoadCount loadCount;

// Puts the default cursor back when the creation of the screen fails, letting the failure go on
// unchanged: the busy cursor must not stay behind an error message.
class DefaultCursorOnFailure {
public:
    // The count is compared rather than tested for zero, so an exception already in flight when
    // the guard is made does not count as a failure of the creation.
    DefaultCursorOnFailure() : failures_(std::uncaught_exceptions()) {}
    ~DefaultCursorOnFailure()
    {
        if (std::uncaught_exceptions() > failures_)
            vcl::Application()->SetCursor(vcl::crDefault);
    }
    DefaultCursorOnFailure(const DefaultCursorOnFailure&) = delete;
    DefaultCursorOnFailure& operator=(const DefaultCursorOnFailure&) = delete;

private:
    int failures_;
};

// Sent for branches, cost centres and values when they are not restricted. Companies get stEmpOper
// instead.
const rtl::AnsiString kTodas("T");

// Gives the two texts as "title|not registered". The separate locals fix the lookup order, which
// the operands of one `+` expression would leave open.
rtl::AnsiString joinTitle(const gul::TMessages& messages, const char* titleKey,
                          const char* notRegisteredKey)
{
    // The title's text first, then the not-registered one, each looked up in that order.
    const rtl::AnsiString title = messages.Msg(titleKey);
    const rtl::AnsiString notRegistered = messages.Msg(notRegisteredKey);
    return title + rtl::AnsiString("|") + notRegistered;
}

// The status code of each item of the status combo, by index.
const char* statusCode(int index)
{
    // The position is the combo's item index, so both must keep the same order: index 1 gives "B",
    // while -1, for no selection, gives null.
    static constexpr std::array codes{"T", "B", "D", "A", "P"};
    return index >= 0 && index < std::ssize(codes) ? codes[index] : nullptr;
}

// Writes the parameter of that name when the report declares it: the list is asked first, and
// only then is the parameter fetched by name and handed to `write`.
template <typename Write> void writeIfDeclared(db::TParams& params, const char* name, Write write)
{
    const rtl::AnsiString paramName(name);
    if (Qrddlgs::ExistParam(params, paramName))
        write(params.ParamByName(paramName));
}

// Moves the focus to the control at fault and ends the operation with the keyed message.
template <typename Control>
[[noreturn]] void fault(Control* control, const gul::TMessages& messages, const char* key)
{
    // The focus moves first, because the message call does not return.
    control->SetFocus();
    Consiste::MensErro(messages.Msg(key), true);
    throw rtl::EAbort(); // MensErro with true never returns
}

// The value edits take no minus sign and hand every key to the host's limit for numbers.
void limitValueKey(const gul::TNumberEdit& edit, char& Key)
{
    // Key refers to the caller's character, so clearing it here reaches the caller. The string
    // below is built afterwards and carries the cleared key.
    if (Key == '-')
        Key = '\0';
    const rtl::AnsiString key(std::string(1, Key));
    Consiste::MaxNumber(edit.Text(), 10, 2, key, edit.SelStart(), edit.SelLength());
}

} // namespace

TfrmRatDespesa::TfrmRatDespesa(QWidget* parent) : frm::TfrmDadosGerRel(parent)
{
}

// --- Set-up ---------------------------------------------------------------------------------

void TfrmRatDespesa::FormCreate(QObject* Sender)
{
    frm::TfrmDadosGerRel::FormCreate(Sender);
    // Item 0 is the status code "T", so a new screen always has a valid status.
    cbbStatus->SetItemIndex(0);
    if (!Gulvira::ModuFili())
        return;
    // Checking comes before the disabling below: it can run rbtListaFilialRatClick, which enables
    // the lookup button.
    rbtListaFilialRat->SetChecked(true);
    rbtListaFilialRat->SetEnabled(false);
    rbtTodasFilialRat->SetEnabled(false);
    btnFilialRat->SetEnabled(false);
    grbFilialRat->SetEnabled(false);
}

void TfrmRatDespesa::FormActivate(QObject* Sender)
{
    frm::TfrmDadosGerRel::FormActivate(Sender);
    if (Gulvira::ModuFili()) {
        // The second argument is false here, as ModuFili was just tested.
        Consiste::SetChildEnabled(grbFilialRat, !Gulvira::ModuFili());
        rbtListaFilialRat->SetChecked(true);
        // Repeated after the check above, whose click handler may have enabled the button.
        btnFilialRat->SetEnabled(false);
        // The list holds one branch between underscores: "12" becomes "_12_". It replaces any
        // earlier list at each activation in this mode.
        stListaFilial = rtl::AnsiString("_") + Gulvira::FiliProc() + rtl::AnsiString("_");
        btnFilialRat->ShowList(stListaFilial);
    }
    Dbgeral::ListaEmpresaOper(Gulvira::Operador(), stEmpOper);
}

// --- The "Todas"/"Lista" choices -------------------------------------------------------------

void TfrmRatDespesa::rbtTodasEmpClick(QObject*)
{
    btnEmpresa->SetEnabled(false);
}

void TfrmRatDespesa::rbtListaEmpClick(QObject*)
{
    btnEmpresa->SetEnabled(true);
    // By the time the click runs, the other button of the group is normally unchecked, so choosing
    // the list starts it empty.
    if (!rbtTodasEmp->Checked())
        stListaEmp = rtl::AnsiString();
    btnEmpresa->ShowList(stListaEmp);
}

void TfrmRatDespesa::rbtTodasFilialRatClick(QObject*)
{
    btnFilialRat->SetEnabled(false);
}

void TfrmRatDespesa::rbtListaFilialRatClick(QObject*)
{
    // Unlike the company choice, this leaves stListaFilial as it was, so an earlier list applies
    // again.
    btnFilialRat->SetEnabled(true);
}

void TfrmRatDespesa::rbtTodasCCustoClick(QObject*)
{
    btnCCusto->SetEnabled(false);
}

void TfrmRatDespesa::rbtListaCCustoClick(QObject*)
{
    btnCCusto->SetEnabled(true);
}

// --- Lookups ---------------------------------------------------------------------------------

void TfrmRatDespesa::btnEmpresaClick(QObject*)
{
    // Closed and reopened around the parameter change so that the rows match the current
    // stEmpOper.
    qryEmpresa->Close();
    qryEmpresa->ParamByName(rtl::AnsiString("P_CDEMPRESA")).SetAsString(stEmpOper);
    qryEmpresa->Open();
    // With true the message ends the operation, so the search below runs only when the query has
    // rows.
    if (qryEmpresa->IsEmpty())
        Consiste::MensErro(msgPadrao->Msg("Empr_Ncad"), true);
    const rtl::AnsiString title = joinTitle(*msgPadrao, "Empresa", "Empr_Ncad");
    Pesqlista::PesquisaLista(dtsEmpresa, rtl::AnsiString("CDEMPRESA"), title, false, stListaEmp);
}

void TfrmRatDespesa::btnFilialRatClick(QObject*)
{
    const rtl::AnsiString title = joinTitle(*msgPadrao, "Filial", "Filial_Ncad");
    Pesqlista::PesquisaLista(dtsFilialRat, rtl::AnsiString("CDFILIAL"), title, false,
                             stListaFilial);
}

void TfrmRatDespesa::btnCCustoClick(QObject*)
{
    // Only the company lookup reopens its query; this one and the branch lookup use their data
    // sources as they stand.
    const rtl::AnsiString title = joinTitle(*msgPadrao, "CentroDeCusto", "CCusto_Ncad");
    Pesqlista::PesquisaLista(dtsCCusto, rtl::AnsiString("CDCENTCUST"), title, false, stListaCCusto);
}

// --- Input rules -----------------------------------------------------------------------------

void TfrmRatDespesa::depDtVenIniExit(QObject*)
{
    // Vd_Data repeats this check before the report runs, so the report does not depend on the
    // field having been left.
    depDtVenIni->CheckValidDate();
}

void TfrmRatDespesa::depDtVenFimExit(QObject*)
{
    depDtVenFim->CheckValidDate();
}

void TfrmRatDespesa::nedValorFimKeyPress(QObject*, char& Key)
{
    limitValueKey(*nedValorFim, Key);
}

void TfrmRatDespesa::nedValorIniKeyPress(QObject*, char& Key)
{
    limitValueKey(*nedValorIni, Key);
}

// --- Checks ----------------------------------------------------------------------------------

void TfrmRatDespesa::Vd_Data()
{
    depDtVenIni->CheckValidDate();
    depDtVenFim->CheckValidDate();
    // The three tests cover a missing start, a missing end and both missing. Since fault never
    // returns, both dates are filled in when the comparison below is reached.
    if (Consiste::EmptyString(depDtVenIni->Text()) && !Consiste::EmptyString(depDtVenFim->Text()))
        fault(depDtVenIni, *msgPadrao, "DATAINI_NINF");
    if (Consiste::EmptyString(depDtVenFim->Text()) && !Consiste::EmptyString(depDtVenIni->Text()))
        fault(depDtVenFim, *msgPadrao, "DATAFIM_NINF");
    if (Consiste::EmptyString(depDtVenIni->Text()) && Consiste::EmptyString(depDtVenFim->Text()))
        fault(depDtVenIni, *msgPadrao, "DATA_NINF");
    const double inicio = depDtVenIni->GetDate().value();
    // Equal dates pass, giving a range of one day; an end before the start puts the focus on the
    // start field.
    if (depDtVenFim->GetDate().value() < inicio)
        fault(depDtVenIni, *msgPadrao, "DTVEN_INV");
}

void TfrmRatDespesa::Vd_Valores()
{
    const double inicio = nedValorIni->GetNumber();
    // From 100 to 0 is refused, so a start value needs an end value at least as large. From 0 to
    // 50 and from 0 to 0 pass.
    if (nedValorFim->GetNumber() < inicio)
        fault(nedValorIni, *msgPadrao, "VALOR_INV");
}

void TfrmRatDespesa::Vd_Empresa()
{
    // An empty list is a fault only while the list choice is checked; with all companies chosen,
    // the list is not looked at.
    if (rbtListaEmp->Checked() && Consiste::EmptyString(stListaEmp))
        fault(rbtListaEmp, *msgPadrao, "emp_ninf");
}

void TfrmRatDespesa::Vd_Filial()
{
    if (rbtListaFilialRat->Checked() && Consiste::EmptyString(stListaFilial))
        fault(rbtListaFilialRat, *msgPadrao, "fili_ninf");
}

void TfrmRatDespesa::Vd_CCusto()
{
    if (rbtListaCCusto->Checked() && Consiste::EmptyString(stListaCCusto))
        fault(rbtListaCCusto, *msgPadrao, "ccusto_ninf");
}

// --- The report's parameters -----------------------------------------------------------------

void TfrmRatDespesa::rpddPadraoBeforeGetQueryParams(db::TParams* Params, bool&)
{
    // All checks run before the first write, so a refused filter leaves the parameters untouched.
    // The first fault ends the run, and the later checks are not reached.
    Vd_Data();
    Vd_Valores();
    Vd_Empresa();
    Vd_Filial();
    Vd_CCusto();

    db::TParams& params = *Params;
    writeIfDeclared(params, "DATVENIN",
                    [&](db::TParam& param) { param.SetAsDateTime(depDtVenIni->GetDate()); });
    writeIfDeclared(params, "DATVENFIN",
                    [&](db::TParam& param) { param.SetAsDateTime(depDtVenFim->GetDate()); });
    writeIfDeclared(params, "CDEMPRESA", [&](db::TParam& param) {
        // Choosing all companies still sends the operator's list from stEmpOper, not the "T" used
        // for branches and cost centres.
        param.SetAsString(rbtTodasEmp->Checked() ? stEmpOper : stListaEmp);
    });
    writeIfDeclared(params, "CDFILILANC", [&](db::TParam& param) {
        param.SetAsString(rbtTodasFilialRat->Checked() ? kTodas : stListaFilial);
    });
    writeIfDeclared(params, "CENTCUST", [&](db::TParam& param) {
        param.SetAsString(rbtTodasCCusto->Checked() ? kTodas : stListaCCusto);
    });
    writeIfDeclared(params, "STATUS", [&](db::TParam& param) {
        // With no item selected the parameter keeps the value it had.
        if (const char* code = statusCode(cbbStatus->ItemIndex()))
            param.SetAsString(rtl::AnsiString(code));
    });

    // The end value is read only when the start value is 0.
    const bool noValueRange = nedValorIni->GetNumber() == 0 && nedValorFim->GetNumber() == 0;
    // The three value parameters must agree. With 0 and 0 they are "T", "0" and "0"; with 0 and
    // 50, TVALOR is empty and the other two carry the text of the edits.
    writeIfDeclared(params, "TVALOR", [&](db::TParam& param) {
        param.SetAsString(noValueRange ? kTodas : rtl::AnsiString());
    });
    writeIfDeclared(params, "VALORINI", [&](db::TParam& param) {
        param.SetAsString(noValueRange ? rtl::AnsiString("0") : nedValorIni->Text());
    });
    writeIfDeclared(params, "VALORFIM", [&](db::TParam& param) {
        param.SetAsString(noValueRange ? rtl::AnsiString("0") : nedValorFim->Text());
    });
}

// --- Launch and unit -------------------------------------------------------------------------

void CriaRatDespesa()
{
    vcl::Application()->SetCursor(vcl::crHourGlass);
    if (!boIdCriado) {
        // Lives only for the creation. After a success its destructor does nothing, and the cursor
        // is put back further down.
        DefaultCursorOnFailure cursorBack;
        vcl::Application()->CreateForm(frmRatDespesa);
        // Set only after the creation has succeeded, so a failed attempt is repeated at the next
        // call.
        boIdCriado = true;
    }
    vcl::Application()->SetCursor(vcl::crDefault);
    frmRatDespesa->Show();
}

void Initialization()
{
    // Nested loads leave the flag alone, so a form that already exists is not created a second
    // time.
    if (loadCount.enter())
        boIdCriado = false;
}

void Finalization()
{
    // While the unit is still in use elsewhere, the filter strings must keep their contents, so
    // they are emptied only when the count allows it.
    if (!loadCount.leave())
        return;
    stListaCCusto = rtl::AnsiString();
    stListaFilial = rtl::AnsiString();
    stEmpOper = rtl::AnsiString();
    stListaEmp = rtl::AnsiString();
}

} // namespace Cli_ksv71400

// C linkage and default visibility export the plain name IniProc, by which the module's screen can
// be started from outside.
extern "C" __attribute__((visibility("default"))) void IniProc()
{
    Cli_ksv71400::CriaRatDespesa();
}
