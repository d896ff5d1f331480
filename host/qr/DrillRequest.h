#pragma once

#include "qr/OutlineEntry.h"
#include "qr/ReportRequest.h"

namespace qr {

// The run a drill from one group of a summary opens: the summary's detailed report (its
// `drillReport`), on the same database and dialect, every parameter as the summary had it but the
// drill's, which is set to the group's code: a one-code list (`_01_`) where the summary's filter
// block shows that parameter as codes, the bare code otherwise. A drill only narrows the filter:
// a code the summary's value does not hold (unless it was "T", every code) is refused, so a
// company outside the filter, or one the operator may not see, never reaches the detailed run.
class DrillRequest {
public:
    // Raises ReportError, with its reason in Portuguese, when the summary has no drill, the group
    // is not the drill's, or its code would not narrow the filter.
    static ReportRequest make(const ReportRequest& summary, const OutlineEntry& group);
};

} // namespace qr
