/*
 * Gathers what one run needs into a `ReportRequest` and passes it to the `ReportOutput` function
 * of the chosen format. `Run` starts with `Prepare`, so the handler has filled or refused the
 * parameters before any output begins, and an empty request ends the run with false.
 */
#include "qr/TReportDesignerDialog.h"

#include "db/ConnectionName.h"
#include "qr/ReportError.h"
#include "qr/ReportOutput.h"

#include <QSqlDatabase>
#include <QWidget>

namespace qr {

TReportDesignerDialog::TReportDesignerDialog(QObject* owner) : QObject(owner)
{
}

std::optional<ReportRequest> TReportDesignerDialog::Prepare(const ReportDefinition& report)
{
    const QString name = db::ConnectionNameOrDefault(connectionName_);
    // `false` keeps Qt from opening the connection here: only its settings are read.
    const QSqlDatabase database = QSqlDatabase::database(name, false);
    if (!database.isValid())
        throw ReportError(
            QStringLiteral("A conexão com o banco de dados \"%1\" não existe.").arg(name));

    ReportRequest request{report, dialect_, ConnectionSettings::of(database), {}};
    // The dialect has to be settled before the parameters are parsed, because it picks the query
    // that declares them.
    if (request.dialect.isEmpty())
        request.dialect = request.connection.dialect();
    request.params.ParseSQL(report.queryFor(request.dialect));

    db::TParams* params = &request.params;
    bool value = true;
    vcl::Invoke(beforeGetQueryParams_, params, value);
    if (!value)
        return std::nullopt;
    return request;
}

bool TReportDesignerDialog::Run(const ReportDefinition& report, Output output, const QString& path)
{
    const std::optional<ReportRequest> request = Prepare(report);
    if (!request)
        return false;
    switch (output) {
    case Output::Preview:
        return ReportOutput::preview(*request, window());
    case Output::Print:
        return ReportOutput::print(*request, window());
    case Output::Pdf:
        return ReportOutput::exportPdf(*request, path, window());
    case Output::Csv:
        return ReportOutput::exportCsv(*request, path, window());
    case Output::Xlsx:
        return ReportOutput::exportXlsx(*request, path, window());
    }
    return false;
}

QWidget* TReportDesignerDialog::window() const
{
    // Owners that are not widgets are stepped over, up to the first that is; with none, the output
    // gets a null window.
    for (QObject* owner = parent(); owner; owner = owner->parent()) {
        if (auto* widget = qobject_cast<QWidget*>(owner))
            return widget->window();
    }
    return nullptr;
}

} // namespace qr
