#pragma once

namespace qr {
class TReportDesignerDialog;
}

namespace frm {

// Points the dialog at the database the host is connected to through its shared data module
// (dtmDBGeral): the general connection when it is open, otherwise the InterBase one, with the
// dialect whose query the reports run. Without a data module the dialog is left as it is; with
// nothing connected it goes back to the default connection.
void UseHostDatabase(qr::TReportDesignerDialog& dialog);

} // namespace frm
