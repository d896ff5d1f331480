#pragma once

#include "qr/ParameterValues.h"
#include "qr/ReportDefinition.h"

#include <QStringList>

namespace qr {

// The filter a report was run with, as the lines of the block under its title: one
// "label: value" entry per filter item whose parameter the run was given.
class FilterHeader {
public:
    static QStringList entries(const ReportDefinition& report, const ParameterValues& values);
};

} // namespace qr
