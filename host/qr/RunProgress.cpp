#include "qr/RunProgress.h"

#include <QEventLoop>
#include <QLocale>
#include <QProgressDialog>

namespace qr {

ReportRun::Outcome RunProgress::run(ReportRun& run, const QString& title, QWidget* parent)
{
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    const QString reading = QStringLiteral("Gerando o relatório \"%1\"...").arg(title);

    QProgressDialog dialog(reading, QStringLiteral("Cancelar"), 0, 0, parent);
    dialog.setWindowTitle(QStringLiteral("Relatório"));
    // Application-modal from the start: no click may reach a window whose report is being made.
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    QObject::connect(&run, &ReportRun::progress, &dialog, [&](qint64 rows) {
        dialog.setLabelText(
            QStringLiteral("%1\n%2 registros lidos").arg(reading, brazil.toString(rows)));
    });
    QObject::connect(&dialog, &QProgressDialog::canceled, &run, &ReportRun::cancel);

    QEventLoop loop;
    QObject::connect(&run, &ReportRun::finished, &loop, &QEventLoop::quit);
    run.start();
    dialog.show();
    loop.exec();
    return run.outcome();
}

} // namespace qr
