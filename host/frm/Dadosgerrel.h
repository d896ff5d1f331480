#pragma once

#include <optional>

#include "frm/DefinitionFileStamp.h"
#include "gul/TMessages.h"
#include "qr/ReportCatalog.h"
#include "qr/ReportRequest.h"
#include "qr/TReportDesignerDialog.h"
#include "vcl/TBevel.h"
#include "vcl/TComboBox.h"
#include "vcl/TForm.h"
#include "vcl/TGroupBox.h"
#include "vcl/TLabel.h"
#include "vcl/TPanel.h"
#include "vcl/TSpeedButton.h"

#include <QString>

namespace qr {
class DefinitionFileError;
}

namespace frm {

// The base report screen: the user picks one of the reports of the screen's report code (the
// caption of lblCodRel), fills the filter that a derived screen places in grbDadosRel, and runs
// the report to the preview, the printer, a PDF or a CSV file, or saves a copy of it under a new
// title. The reports come from the code's definition file in the report directory
// (frm::ReportDirectory()); rpddPadrao runs them, raising BeforeGetQueryParams for the derived
// screen to check its filter and fill the query's parameters.
//
// A derived screen's definition sets the codes, sizes and messages; its FormCreate and
// FormActivate take the place of the ones here and call them first. msgPadrao's list, which a
// derived screen replaces whole, must hold the keys this screen reads: "Arq_Rel_Err",
// "NovoCaption", "NovoPrompt" and "VD_TRAD". Closing the screen hides it, so the same screen can
// be shown again with its filter as the user left it.
class TfrmDadosGerRel : public vcl::TForm {
    Q_OBJECT
    Q_PROPERTY(vcl::TGroupBox* grbDadosRel MEMBER grbDadosRel)
    Q_PROPERTY(vcl::TPanel* panRelat MEMBER panRelat)
    Q_PROPERTY(vcl::TLabel* lblRelatorio MEMBER lblRelatorio)
    Q_PROPERTY(vcl::TComboBox* cbbReportNames MEMBER cbbReportNames)
    Q_PROPERTY(vcl::TBevel* bvlSeparator MEMBER bvlSeparator)
    Q_PROPERTY(vcl::TPanel* panMenu MEMBER panMenu)
    Q_PROPERTY(vcl::TLabel* lblCodRel MEMBER lblCodRel)
    Q_PROPERTY(vcl::TSpeedButton* btnVisualizar MEMBER btnVisualizar)
    Q_PROPERTY(vcl::TSpeedButton* btnImprimir MEMBER btnImprimir)
    Q_PROPERTY(vcl::TSpeedButton* btnPdf MEMBER btnPdf)
    Q_PROPERTY(vcl::TSpeedButton* btnCsv MEMBER btnCsv)
    Q_PROPERTY(vcl::TSpeedButton* btnNovo MEMBER btnNovo)
    Q_PROPERTY(vcl::TSpeedButton* btnFechar MEMBER btnFechar)
    Q_PROPERTY(vcl::TLabel* lblCodTela MEMBER lblCodTela)
    Q_PROPERTY(gul::TMessages* msgPadrao MEMBER msgPadrao)
    Q_PROPERTY(qr::TReportDesignerDialog* rpddPadrao MEMBER rpddPadrao)

public:
    Q_INVOKABLE explicit TfrmDadosGerRel(QWidget* parent = nullptr);

    // Lists the reports of the screen's code, the first one chosen. A missing definition file
    // is told with "Arq_Rel_Err" and any other fault of the file as it stands; the screen opens
    // all the same, with no report to run.
    Q_INVOKABLE void FormCreate(QObject* Sender);
    // Lists the reports again when their definition file changed since it was read, keeping the
    // chosen report when it is still there.
    Q_INVOKABLE void FormActivate(QObject* Sender);
    // Hides the screen rather than closing it.
    Q_INVOKABLE void FormClose(QObject* Sender, vcl::TCloseAction& Action);

    Q_INVOKABLE void btnVisualizarClick(QObject* Sender);
    Q_INVOKABLE void btnImprimirClick(QObject* Sender);
    // Ask for the file to write once the derived screen has accepted the filter.
    Q_INVOKABLE void btnPdfClick(QObject* Sender);
    Q_INVOKABLE void btnCsvClick(QObject* Sender);
    // Asks for a title and saves a copy of the chosen report under it, which is then chosen.
    Q_INVOKABLE void btnNovoClick(QObject* Sender);
    Q_INVOKABLE void btnFecharClick(QObject* Sender);

    // The chosen report to that file (PDF, CSV or XLSX), as its button does but with no dialog:
    // for a run without a person. The checks of the derived screen run as for a click: a fault
    // shows its message and raises the silent abort, which reaches the caller. True when the file
    // came out whole; a failure of the run raises qr::ReportError, and leaves no file.
    bool ExportChosenReport(qr::TReportDesignerDialog::Output output, const QString& path);

    // The reports listed in cbbReportNames, in its order.
    const qr::ReportCatalog& Reports() const { return catalog_; }
    // The report chosen in cbbReportNames; null when none is.
    const qr::ReportDefinition* ChosenReport() const;

    vcl::TGroupBox* grbDadosRel = nullptr;
    vcl::TPanel* panRelat = nullptr;
    vcl::TLabel* lblRelatorio = nullptr;
    vcl::TComboBox* cbbReportNames = nullptr;
    vcl::TBevel* bvlSeparator = nullptr;
    vcl::TPanel* panMenu = nullptr;
    vcl::TLabel* lblCodRel = nullptr;
    vcl::TSpeedButton* btnVisualizar = nullptr;
    vcl::TSpeedButton* btnImprimir = nullptr;
    vcl::TSpeedButton* btnPdf = nullptr;
    vcl::TSpeedButton* btnCsv = nullptr;
    vcl::TSpeedButton* btnNovo = nullptr;
    vcl::TSpeedButton* btnFechar = nullptr;
    vcl::TLabel* lblCodTela = nullptr;
    gul::TMessages* msgPadrao = nullptr;
    qr::TReportDesignerDialog* rpddPadrao = nullptr;

private:
    using Output = qr::TReportDesignerDialog::Output;
    // A file chosen for an export and what goes into it.
    struct ExportTarget {
        QString path;
        Output output;
    };

    QString reportCode() const;
    QString definitionPath() const;
    void listReports(const QString& keepTitle);
    qr::ReportCatalog readCatalog();
    rtl::AnsiString loadFailureText(const qr::DefinitionFileError& error) const;
    void showReportTitles(const QString& chosenTitle);
    void enableRunButtons(bool enabled);

    void runChosenReport(Output output);
    void writeToFile(const qr::ReportRequest& request, Output output);
    std::optional<ExportTarget> askExportFile(const QString& reportTitle, Output output);
    QString askNewTitle();
    void saveCopy(const QString& sourceTitle, const QString& newTitle);

    qr::ReportCatalog catalog_;
    DefinitionFileStamp readStamp_;
    // The definition named no connection for rpddPadrao: the reports read the host's database.
    bool followsHostDatabase_ = true;
};

} // namespace frm
