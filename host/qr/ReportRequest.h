#pragma once

#include "qr/ConnectionSettings.h"
#include "qr/ReportDefinition.h"

#include "db/TParams.h"

#include <QString>

namespace qr {

// Everything a run of one report needs: what to print, which of its queries, where the data is
// and the values of the query's parameters.
struct ReportRequest {
    ReportDefinition report;
    QString dialect;
    ConnectionSettings connection;
    db::TParams params;
};

} // namespace qr
