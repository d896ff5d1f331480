#pragma once

#include "qr/ReportDefinition.h"

#include "db/TParams.h"

#include <QStringList>

namespace qr {

// The filter a report was run with, as the entries of the block under its title: one
// "label: value" per filter item whose parameter the list holds.
class FilterHeader {
public:
    static QStringList entries(const ReportDefinition& report, const db::TParams& params);
};

} // namespace qr
