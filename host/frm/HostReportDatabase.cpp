#include "frm/HostReportDatabase.h"

#include "gul/Dbgeral.h"
#include "qr/TReportDesignerDialog.h"

namespace frm {

namespace {

// The name a report definition gives the query of that dialect (docs/report-definitions.md).
// An ODBC source of another server leaves it to the connection, which falls back on the
// definition's default query.
QString reportDialect(gul::SqlDialect dialect)
{
    switch (dialect) {
    case gul::SqlDialect::Sqlite:
        return QStringLiteral("sqlite");
    case gul::SqlDialect::SqlServer:
        return QStringLiteral("mssql");
    case gul::SqlDialect::Oracle:
        return QStringLiteral("oracle");
    case gul::SqlDialect::InterBase:
        return QStringLiteral("firebird");
    case gul::SqlDialect::PostgreSql:
        return QStringLiteral("postgresql");
    case gul::SqlDialect::Generic:
        break;
    }
    return {};
}

} // namespace

void UseHostDatabase(qr::TReportDesignerDialog& dialog)
{
    const gul::TdtmDBGeral* data = Dbgeral::dtmDBGeral();
    if (!data)
        return;
    if (const gul::TADOConnection* general = data->adcGeral(); general->Connected()) {
        dialog.SetConnectionName(general->ConnectionName());
        dialog.SetDialect(reportDialect(general->Dialect()));
        return;
    }
    if (const gul::TIBDatabase* interBase = data->dtbGeral(); interBase->Connected()) {
        dialog.SetConnectionName(interBase->ConnectionName());
        dialog.SetDialect(reportDialect(gul::SqlDialect::InterBase));
        return;
    }
    dialog.SetConnectionName({});
    dialog.SetDialect({});
}

} // namespace frm
