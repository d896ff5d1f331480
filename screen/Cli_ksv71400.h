/*
 * Declares a Qt form that gathers a report's filters and exposes its components and event handlers
 * to the meta-object system, so that code holding just a name can reach them. The filters are a
 * pair of date edits, a pair of number edits, a status combo box and three choices between
 * everything and a list. The free functions launch the form and start and end the unit. The form
 * pointer and the created flag are namespace variables shared by the whole module, so a second
 * form would have no place here.
 */
#pragma once

#include "db/TDataSource.h"
#include "db/TParams.h"
#include "frm/Dadosgerrel.h"
#include "gul/TADOIBQuery.h"
#include "gul/TADOIBStringField.h"
#include "gul/TBtnPesquisa.h"
#include "gul/TDateEditPlus.h"
#include "gul/TNetConnection.h"
#include "gul/TNumberEdit.h"
#include "rtl/AnsiString.h"
#include "rtl/PackageInfo.h"
#include "vcl/TComboBox.h"
#include "vcl/TGroupBox.h"
#include "vcl/TLabel.h"
#include "vcl/TRadioButton.h"

#include <span>

// The screen unit of PKG_KSV71400: the filter screen of the report on the apportionment of
// expenses and revenues, its launch and the module's filter state.
namespace Cli_ksv71400 {

// The three list filters share one shape: two radio buttons, a search button, a query with two
// string fields, and a data source. A new component needs two edits, a Q_PROPERTY line and a field
// of the same name, because MEMBER refers to the field itself.
class TfrmRatDespesa : public frm::TfrmDadosGerRel {
    Q_OBJECT
    // The published components, in declaration order; the definition makes them.
    Q_PROPERTY(vcl::TGroupBox* grbDtVen MEMBER grbDtVen)
    Q_PROPERTY(vcl::TLabel* Label1 MEMBER Label1)
    Q_PROPERTY(vcl::TLabel* Label2 MEMBER Label2)
    Q_PROPERTY(gul::TDateEditPlus* depDtVenIni MEMBER depDtVenIni)
    Q_PROPERTY(gul::TDateEditPlus* depDtVenFim MEMBER depDtVenFim)
    Q_PROPERTY(vcl::TGroupBox* grbVrLiqido MEMBER grbVrLiqido)
    Q_PROPERTY(vcl::TLabel* Label3 MEMBER Label3)
    Q_PROPERTY(vcl::TLabel* Label4 MEMBER Label4)
    Q_PROPERTY(vcl::TGroupBox* grbEmpresa MEMBER grbEmpresa)
    Q_PROPERTY(vcl::TGroupBox* grbStatus MEMBER grbStatus)
    Q_PROPERTY(vcl::TGroupBox* grbFilialRat MEMBER grbFilialRat)
    Q_PROPERTY(vcl::TGroupBox* grbCCusto MEMBER grbCCusto)
    Q_PROPERTY(vcl::TRadioButton* rbtTodasEmp MEMBER rbtTodasEmp)
    Q_PROPERTY(vcl::TRadioButton* rbtListaEmp MEMBER rbtListaEmp)
    Q_PROPERTY(vcl::TComboBox* cbbStatus MEMBER cbbStatus)
    Q_PROPERTY(vcl::TRadioButton* rbtListaFilialRat MEMBER rbtListaFilialRat)
    Q_PROPERTY(vcl::TRadioButton* rbtTodasFilialRat MEMBER rbtTodasFilialRat)
    Q_PROPERTY(vcl::TRadioButton* rbtListaCCusto MEMBER rbtListaCCusto)
    Q_PROPERTY(vcl::TRadioButton* rbtTodasCCusto MEMBER rbtTodasCCusto)
    Q_PROPERTY(gul::TBtnPesquisa* btnEmpresa MEMBER btnEmpresa)
    Q_PROPERTY(gul::TBtnPesquisa* btnFilialRat MEMBER btnFilialRat)
    Q_PROPERTY(gul::TBtnPesquisa* btnCCusto MEMBER btnCCusto)
    Q_PROPERTY(gul::TNetConnection* netRatDespesa MEMBER netRatDespesa)
    Q_PROPERTY(gul::TADOIBQuery* qryEmpresa MEMBER qryEmpresa)
    Q_PROPERTY(db::TDataSource* dtsEmpresa MEMBER dtsEmpresa)
    Q_PROPERTY(db::TDataSource* dtsFilialRat MEMBER dtsFilialRat)
    Q_PROPERTY(db::TDataSource* dtsCCusto MEMBER dtsCCusto)
    Q_PROPERTY(gul::TADOIBQuery* qryFilialRat MEMBER qryFilialRat)
    Q_PROPERTY(gul::TADOIBQuery* qryCCusto MEMBER qryCCusto)
    Q_PROPERTY(gul::TADOIBStringField* qryEmpresaCDEMPRESA MEMBER qryEmpresaCDEMPRESA)
    Q_PROPERTY(gul::TADOIBStringField* qryEmpresaNMEMPRESA MEMBER qryEmpresaNMEMPRESA)
    Q_PROPERTY(gul::TADOIBStringField* qryFilialRatCDFILIAL MEMBER qryFilialRatCDFILIAL)
    Q_PROPERTY(gul::TADOIBStringField* qryFilialRatNMFILIAL MEMBER qryFilialRatNMFILIAL)
    Q_PROPERTY(gul::TADOIBStringField* qryCCustoCDCENTCUST MEMBER qryCCustoCDCENTCUST)
    Q_PROPERTY(gul::TADOIBStringField* qryCCustoNMCENTCUST MEMBER qryCCustoNMCENTCUST)
    Q_PROPERTY(gul::TNumberEdit* nedValorIni MEMBER nedValorIni)
    Q_PROPERTY(gul::TNumberEdit* nedValorFim MEMBER nedValorFim)

public:
    // Q_INVOKABLE on a constructor lets QMetaObject::newInstance build the form without naming its
    // C++ type. Because the argument has a default, moc registers the call without a parent as
    // well.
    Q_INVOKABLE explicit TfrmRatDespesa(QWidget* parent = nullptr);

    // The published handlers, in the order of the class's method table.
    Q_INVOKABLE void FormCreate(QObject* Sender);
    // A call through the meta-object finds a handler by its name and argument types. Renaming one
    // or changing a parameter therefore still compiles but makes such a call fail at run time.
    Q_INVOKABLE void rbtListaEmpClick(QObject* Sender);
    Q_INVOKABLE void rbtTodasEmpClick(QObject* Sender);
    Q_INVOKABLE void rbtTodasFilialRatClick(QObject* Sender);
    Q_INVOKABLE void rbtListaFilialRatClick(QObject* Sender);
    Q_INVOKABLE void rbtTodasCCustoClick(QObject* Sender);
    Q_INVOKABLE void rbtListaCCustoClick(QObject* Sender);
    Q_INVOKABLE void btnEmpresaClick(QObject* Sender);
    Q_INVOKABLE void btnFilialRatClick(QObject* Sender);
    Q_INVOKABLE void btnCCustoClick(QObject* Sender);
    // Value is a reference, so what the handler writes there goes back to the caller as its
    // answer; Params is a pointer, so changes to the list are seen by the caller too.
    Q_INVOKABLE void rpddPadraoBeforeGetQueryParams(db::TParams* Params, bool& Value);
    Q_INVOKABLE void depDtVenIniExit(QObject* Sender);
    Q_INVOKABLE void depDtVenFimExit(QObject* Sender);
    // Key comes by reference so that the handler can replace the character before the caller goes
    // on with it; by the VCL's convention a zero written there drops the key.
    Q_INVOKABLE void nedValorFimKeyPress(QObject* Sender, char& Key);
    Q_INVOKABLE void nedValorIniKeyPress(QObject* Sender, char& Key);
    Q_INVOKABLE void FormActivate(QObject* Sender);

    // These pointers start null and must be set before a handler uses them. Writing one through
    // its property replaces the pointer and deletes nothing, so the former component stays with
    // whoever owns it.
    vcl::TGroupBox* grbDtVen = nullptr;
    vcl::TLabel* Label1 = nullptr;
    vcl::TLabel* Label2 = nullptr;
    gul::TDateEditPlus* depDtVenIni = nullptr;
    gul::TDateEditPlus* depDtVenFim = nullptr;
    vcl::TGroupBox* grbVrLiqido = nullptr;
    vcl::TLabel* Label3 = nullptr;
    vcl::TLabel* Label4 = nullptr;
    vcl::TGroupBox* grbEmpresa = nullptr;
    vcl::TGroupBox* grbStatus = nullptr;
    vcl::TGroupBox* grbFilialRat = nullptr;
    vcl::TGroupBox* grbCCusto = nullptr;
    // The order within the radio pairs differs: this group has the "Todas" button first, the next
    // two have the "Lista" button first. Go by name, not by position.
    vcl::TRadioButton* rbtTodasEmp = nullptr;
    vcl::TRadioButton* rbtListaEmp = nullptr;
    vcl::TComboBox* cbbStatus = nullptr;
    vcl::TRadioButton* rbtListaFilialRat = nullptr;
    vcl::TRadioButton* rbtTodasFilialRat = nullptr;
    vcl::TRadioButton* rbtListaCCusto = nullptr;
    vcl::TRadioButton* rbtTodasCCusto = nullptr;
    gul::TBtnPesquisa* btnEmpresa = nullptr;
    gul::TBtnPesquisa* btnFilialRat = nullptr;
    gul::TBtnPesquisa* btnCCusto = nullptr;
    gul::TNetConnection* netRatDespesa = nullptr;
    gul::TADOIBQuery* qryEmpresa = nullptr;
    db::TDataSource* dtsEmpresa = nullptr;
    db::TDataSource* dtsFilialRat = nullptr;
    db::TDataSource* dtsCCusto = nullptr;
    gul::TADOIBQuery* qryFilialRat = nullptr;
    gul::TADOIBQuery* qryCCusto = nullptr;
    // A string field's name joins its query's name and a column's, as in qryEmpresa and CDEMPRESA;
    // keep the two parts in step when either changes.
    gul::TADOIBStringField* qryEmpresaCDEMPRESA = nullptr;
    gul::TADOIBStringField* qryEmpresaNMEMPRESA = nullptr;
    gul::TADOIBStringField* qryFilialRatCDFILIAL = nullptr;
    gul::TADOIBStringField* qryFilialRatNMFILIAL = nullptr;
    gul::TADOIBStringField* qryCCustoCDCENTCUST = nullptr;
    gul::TADOIBStringField* qryCCustoNMCENTCUST = nullptr;
    gul::TNumberEdit* nedValorIni = nullptr;
    gul::TNumberEdit* nedValorFim = nullptr;

private:
    // These five are neither invokable nor properties, so they can't be reached by name. They
    // return nothing, which leaves an exception or a change of state as their ways to report a
    // result.
    void Vd_Data();
    void Vd_Valores();
    void Vd_Empresa();
    void Vd_Filial();
    void Vd_CCusto();
};

// The module's one screen, empty until the first launch; never reset by the module.
extern TfrmRatDespesa* frmRatDespesa;
// True once the launch has created the screen; made false by the unit's first initialisation.
extern bool boIdCriado;

// The launch: creates the screen once, shows it at every call.
void CriaRatDespesa();

// The unit's counted initialisation and finalisation.
void Initialization();
// C++ gives these names no special meaning, unlike the sections of a Delphi unit, so the pair runs
// just when something calls it.
void Finalization();

} // namespace Cli_ksv71400

// Opens the screen; the host finds it by this plain name.
extern "C" void IniProc();
