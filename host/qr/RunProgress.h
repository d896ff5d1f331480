#pragma once

#include "qr/ReportRun.h"

class QWidget;

namespace qr {

// Runs a report while a progress dialog (rows read so far, the pages made and then painted with
// the bar's share of them, "Cancelar") keeps the window's events going and holds the user's
// input, and returns when the run is over. When no row has come for a while as the run waits for
// them, it says the run waits on the database server, and for how long.
class RunProgress {
public:
    static ReportRun::Outcome run(ReportRun& run, const QString& title, QWidget* parent);
};

} // namespace qr
