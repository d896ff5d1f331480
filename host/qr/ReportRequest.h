#pragma once

#include "qr/ConnectionSettings.h"
#include "qr/ReportDefinition.h"

#include "db/TParams.h"

#include <QString>

namespace qr {

// Everything a run of one report needs: what to print, which of its queries, where the data is
// and the values of the query's parameters; for a report with a drill, the detailed report the
// drill opens (empty when there is none), and for a drilled one what it was narrowed to, which
// its preview's title adds ("Empresa: 01 - Matriz").
struct ReportRequest {
    ReportDefinition report;
    QString dialect;
    ConnectionSettings connection;
    db::TParams params;
    ReportDefinition drillReport{};
    QString caption{};
};

} // namespace qr
