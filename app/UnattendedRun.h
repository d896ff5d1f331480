#pragma once

#include "SavedFilterStore.h"

#include "qr/TReportDesignerDialog.h"

#include <QDate>
#include <QString>

class BatchPresenter;
class QMdiArea;

// A report run from one of the operator's saved filters with no one at the screen (cron, a
// timer): on the report screen the host opened, the filter is applied as the operator applies
// it, the report chosen (the filter's, or the one asked for), and the report written to the file
// through the screen's own checks. While one run writes a file, another on the same file is
// refused (a lock beside it, `<file>.lock`, held for the run; one left by a process that ended
// is taken over). Every message goes to the standard error through the batch presenter.
class UnattendedRun {
public:
    struct Request {
        QString filterName;
        QString reportTitle; // empty: the filter's
        qr::TReportDesignerDialog::Output output = qr::TReportDesignerDialog::Output::Pdf;
        QString path;
    };

    UnattendedRun(QMdiArea* area, SavedFilterStore store, const BatchPresenter& presenter,
                  QDate today);

    // 0 once the file is written whole; 1 with the reason on the standard error otherwise.
    int run(const Request& request);

private:
    int runLocked(const Request& request, const QString& path);

    QMdiArea* area_;
    SavedFilterStore store_;
    const BatchPresenter& presenter_;
    QDate today_;
};
