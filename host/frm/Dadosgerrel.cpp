#include "frm/Dadosgerrel.h"

#include "frm/HostReportDatabase.h"
#include "frm/ReportDirectory.h"
#include "gul/Consiste.h"
#include "qr/DefinitionFileError.h"
#include "qr/ExportFileDialog.h"
#include "qr/ExportFileName.h"
#include "qr/ReportDefinitionFile.h"
#include "qr/ReportOutput.h"
#include "vcl/DialogWindow.h"
#include "vcl/TApplication.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLineEdit>

#include <initializer_list>
#include <optional>
#include <string>

namespace frm {

namespace {

// The text with each "%s" taken by the next argument, in order, as the platform's Format does
// for texts; a "%s" past the last argument stays as it is.
rtl::AnsiString formatMessage(const rtl::AnsiString& pattern,
                              std::initializer_list<rtl::AnsiString> arguments)
{
    const std::string& bytes = pattern.bytes();
    auto argument = arguments.begin();
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const bool placeholder = bytes[i] == '%' && i + 1 < bytes.size() && bytes[i + 1] == 's';
        if (placeholder && argument != arguments.end()) {
            text += argument->bytes();
            ++argument;
            ++i;
            continue;
        }
        text += bytes[i];
    }
    return rtl::AnsiString(std::move(text));
}

// Shows the text in the emptied report choice while a definition file is read and its reports
// are checked.
class LoadingNotice {
public:
    LoadingNotice(QComboBox& choice, const QString& text) : choice_(choice)
    {
        choice_.clear();
        choice_.setPlaceholderText(text);
        if (choice_.isVisible())
            choice_.repaint();
    }
    ~LoadingNotice() { choice_.setPlaceholderText({}); }
    LoadingNotice(const LoadingNotice&) = delete;
    LoadingNotice& operator=(const LoadingNotice&) = delete;

private:
    QComboBox& choice_;
};

using Output = qr::TReportDesignerDialog::Output;

struct ExportKind {
    QString extension;
    QString caption;
    QStringList filters;
};

const QString kCsvFilter = QStringLiteral("Arquivos CSV (*.csv)");
const QString kXlsxFilter = QStringLiteral("Planilhas do Excel (*.xlsx)");

ExportKind exportKind(Output output)
{
    if (output == Output::Pdf)
        return {QStringLiteral("pdf"),
                QStringLiteral("Exportar o relatório para PDF"),
                {QStringLiteral("Arquivos PDF (*.pdf)")}};
    return {QStringLiteral("csv"),
            QStringLiteral("Exportar o relatório para CSV"),
            {kCsvFilter, kXlsxFilter}};
}

// The CSV button's file may be a spreadsheet: the name's suffix tells, or else the file type
// chosen in the dialog.
Output tableOutput(const QString& path, const QString& chosenFilter)
{
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0)
        return Output::Xlsx;
    if (suffix.compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0)
        return Output::Csv;
    return chosenFilter == kXlsxFilter ? Output::Xlsx : Output::Csv;
}

// Wide enough for its whole title beside the title bar's buttons, which a window manager would
// otherwise cut short ("Título …atório"). The dialog's layout keeps it to what its parts need, so
// the edit is what asks for the width.
void fitTitle(QInputDialog& dialog)
{
    dialog.minimumSizeHint(); // lays the dialog out, which makes its edit
    if (auto* edit = dialog.findChild<QLineEdit*>())
        edit->setMinimumWidth(vcl::TitleBarWidth(dialog));
}

} // namespace

TfrmDadosGerRel::TfrmDadosGerRel(QWidget* parent) : vcl::TForm(parent)
{
}

void TfrmDadosGerRel::FormCreate(QObject* Sender)
{
    followsHostDatabase_ = rpddPadrao->ConnectionName().isEmpty();
    listReports({});
}

void TfrmDadosGerRel::FormActivate(QObject* Sender)
{
    if (catalog_.code == reportCode() && readStamp_ == DefinitionFileStamp::of(definitionPath()))
        return;
    const qr::ReportDefinition* chosen = ChosenReport();
    listReports(chosen ? chosen->title : QString());
}

void TfrmDadosGerRel::FormClose(QObject* Sender, vcl::TCloseAction& Action)
{
    Action = vcl::caHide;
}

void TfrmDadosGerRel::btnVisualizarClick(QObject* Sender)
{
    runChosenReport(Output::Preview);
}

void TfrmDadosGerRel::btnImprimirClick(QObject* Sender)
{
    runChosenReport(Output::Print);
}

void TfrmDadosGerRel::btnPdfClick(QObject* Sender)
{
    runChosenReport(Output::Pdf);
}

void TfrmDadosGerRel::btnCsvClick(QObject* Sender)
{
    runChosenReport(Output::Csv);
}

void TfrmDadosGerRel::btnNovoClick(QObject* Sender)
{
    const qr::ReportDefinition* source = ChosenReport();
    if (!source)
        return;
    const QString sourceTitle = source->title;
    const QString newTitle = askNewTitle();
    if (newTitle.isEmpty())
        return;
    saveCopy(sourceTitle, newTitle);
}

void TfrmDadosGerRel::btnFecharClick(QObject* Sender)
{
    Close();
}

const qr::ReportDefinition* TfrmDadosGerRel::ChosenReport() const
{
    const int index = cbbReportNames->ItemIndex();
    if (index < 0 || index >= catalog_.reports.size())
        return nullptr;
    return &catalog_.reports.at(index);
}

QString TfrmDadosGerRel::reportCode() const
{
    return lblCodRel->Caption().toUnicode().trimmed();
}

// Empty for a code that names no file, which then never changes.
QString TfrmDadosGerRel::definitionPath() const
{
    const QString code = reportCode();
    if (!qr::ReportCatalog::isValidCode(code))
        return {};
    return qr::ReportDefinitionFile(ReportDirectory()).pathFor(code);
}

void TfrmDadosGerRel::listReports(const QString& keepTitle)
{
    catalog_ = qr::ReportCatalog{reportCode(), {}};
    readStamp_ = {};
    if (!catalog_.code.isEmpty()) {
        try {
            catalog_ = readCatalog();
        } catch (const qr::DefinitionFileError& error) {
            Consiste::MensErro(loadFailureText(error), false);
        }
    }
    showReportTitles(keepTitle);
}

qr::ReportCatalog TfrmDadosGerRel::readCatalog()
{
    const LoadingNotice notice(*cbbReportNames, msgPadrao->Msg("VD_TRAD").toUnicode());
    const qr::ReportDefinitionFile files(ReportDirectory());
    // Taken before reading: a change made while it is read shows at the next activation.
    readStamp_ = DefinitionFileStamp::of(files.pathFor(catalog_.code));
    return files.load(catalog_.code);
}

rtl::AnsiString TfrmDadosGerRel::loadFailureText(const qr::DefinitionFileError& error) const
{
    if (error.reason() != qr::DefinitionFileError::Reason::Missing)
        return rtl::AnsiString::fromUnicode(error.message());
    const QString directory = QDir::toNativeSeparators(QDir(ReportDirectory()).absolutePath());
    return formatMessage(
        msgPadrao->Msg("Arq_Rel_Err"),
        {rtl::AnsiString::fromUnicode(catalog_.code), rtl::AnsiString::fromUnicode(directory)});
}

// The items follow the catalog's order, so an item's index is its report's: titles that
// Windows-1252 cannot spell exactly still pick the right report.
void TfrmDadosGerRel::showReportTitles(const QString& chosenTitle)
{
    rtl::AnsiStringList titles;
    int chosen = 0;
    for (const qr::ReportDefinition& report : catalog_.reports) {
        if (report.title.compare(chosenTitle, Qt::CaseInsensitive) == 0)
            chosen = static_cast<int>(titles.size());
        titles.append(rtl::AnsiString::fromUnicode(report.title));
    }
    cbbReportNames->SetItems(titles);
    cbbReportNames->SetItemIndex(titles.isEmpty() ? -1 : chosen);
    enableRunButtons(!titles.isEmpty());
}

void TfrmDadosGerRel::enableRunButtons(bool enabled)
{
    for (vcl::TSpeedButton* button : {btnVisualizar, btnImprimir, btnPdf, btnCsv, btnNovo})
        button->SetEnabled(enabled);
}

void TfrmDadosGerRel::runChosenReport(Output output)
{
    const qr::ReportDefinition* chosen = ChosenReport();
    if (!chosen)
        return;
    // A copy: the run's dialogs let other screens work, and nothing may pull the report away.
    const qr::ReportDefinition report = *chosen;
    if (vcl::TApplication* application = vcl::Application())
        application->TellRunStarted();
    if (followsHostDatabase_)
        UseHostDatabase(*rpddPadrao);
    std::optional<qr::ReportRequest> request = rpddPadrao->Prepare(report);
    if (!request)
        return;
    switch (output) {
    case Output::Preview:
        // A summary's preview opens the detail its drill names, from the same file.
        if (const qr::ReportDefinition* detail = catalog_.find(report.drill.report);
            detail && !report.drill.isEmpty())
            request->drillReport = *detail;
        qr::ReportOutput::preview(*request, this);
        return;
    case Output::Print:
        qr::ReportOutput::print(*request, this);
        return;
    case Output::Pdf:
    case Output::Csv:
    case Output::Xlsx:
        writeToFile(*request, output);
        return;
    }
}

bool TfrmDadosGerRel::ExportChosenReport(Output output, const QString& path)
{
    const qr::ReportDefinition* chosen = ChosenReport();
    if (!chosen || path.isEmpty())
        return false;
    const qr::ReportDefinition report = *chosen;
    if (followsHostDatabase_)
        UseHostDatabase(*rpddPadrao);
    const std::optional<qr::ReportRequest> request = rpddPadrao->Prepare(report);
    if (!request)
        return false;
    bool written = false;
    switch (output) {
    case Output::Pdf:
        written = qr::ReportOutput::exportPdf(*request, path, this);
        break;
    case Output::Csv:
        written = qr::ReportOutput::exportCsv(*request, path, this);
        break;
    case Output::Xlsx:
        written = qr::ReportOutput::exportXlsx(*request, path, this);
        break;
    case Output::Preview:
    case Output::Print:
        break;
    }
    if (written && vcl::Application())
        vcl::Application()->TellFileWritten(path);
    return written;
}

void TfrmDadosGerRel::writeToFile(const qr::ReportRequest& request, Output output)
{
    vcl::TApplication* application = vcl::Application();
    const std::optional<ExportTarget> target = askExportFile(request.report.title, output);
    if (!target) {
        if (application)
            application->TellExportCancelled();
        return;
    }
    bool written = false;
    switch (target->output) {
    case Output::Pdf:
        written = qr::ReportOutput::exportPdf(request, target->path, this);
        break;
    case Output::Xlsx:
        written = qr::ReportOutput::exportXlsx(request, target->path, this);
        break;
    case Output::Csv:
        written = qr::ReportOutput::exportCsv(request, target->path, this);
        break;
    case Output::Preview:
    case Output::Print:
        break;
    }
    if (!application)
        return;
    if (written)
        application->TellFileWritten(target->path);
    else
        application->TellExportCancelled();
}

std::optional<TfrmDadosGerRel::ExportTarget>
TfrmDadosGerRel::askExportFile(const QString& reportTitle, Output output)
{
    const ExportKind kind = exportKind(output);
    qr::ExportFileDialog dialog(this, kind.caption,
                                qr::ExportStartPath(reportTitle, kind.extension));
    dialog.setNameFilters(kind.filters);
    dialog.setDefaultSuffix(kind.extension);
    // A name typed without a suffix takes the chosen type's, before the dialog asks whether to
    // replace a file of that name.
    if (kind.filters.contains(kXlsxFilter))
        connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
            dialog.setDefaultSuffix(filter == kXlsxFilter ? QStringLiteral("xlsx")
                                                          : QStringLiteral("csv"));
        });
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QString path = dialog.selectedFiles().value(0);
    if (path.isEmpty())
        return std::nullopt;
    qr::RememberExportFolder(path);
    return ExportTarget{
        path, output == Output::Pdf ? Output::Pdf : tableOutput(path, dialog.selectedNameFilter())};
}

QString TfrmDadosGerRel::askNewTitle()
{
    QInputDialog dialog(this);
    vcl::DressAsDialog(dialog);
    dialog.setObjectName(QStringLiteral("dlgNovoRelatorio"));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(msgPadrao->Msg("NovoCaption").toUnicode());
    dialog.setLabelText(msgPadrao->Msg("NovoPrompt").toUnicode());
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Cancelar"));
    fitTitle(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.textValue().trimmed();
}

// Adds the copy to the file as it is now, not to the list as it was read: reports added since by
// another screen stay.
void TfrmDadosGerRel::saveCopy(const QString& sourceTitle, const QString& newTitle)
{
    const qr::ReportDefinitionFile files(ReportDirectory());
    qr::ReportCatalog catalog = files.load(catalog_.code);
    catalog.addCopy(sourceTitle, newTitle);
    files.save(catalog);
    catalog_ = std::move(catalog);
    readStamp_ = DefinitionFileStamp::of(files.pathFor(catalog_.code));
    showReportTitles(newTitle);
}

} // namespace frm
