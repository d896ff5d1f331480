#include "qr/RunProgress.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocale>
#include <QProgressDialog>
#include <QTimer>

namespace qr {

namespace {

// How often the time and the rate are told again while no row comes.
constexpr int kTickMs = 250;
// The widest figures the dialog is sized for from the start, so that it never grows (and its
// "Cancelar" never moves) as the figures do.
constexpr qint64 kWidestRows = 999'999'999;
constexpr qint64 kWidestMs = (99LL * 3600 + 59 * 60 + 59) * 1000;
constexpr qint64 kWidestRate = 99'999'999;

QString elapsedText(qint64 ms)
{
    const qint64 seconds = ms / 1000;
    const QString minutesAndSeconds =
        QStringLiteral("%1:%2")
            .arg((seconds / 60) % 60, seconds >= 3600 ? 2 : 1, 10, QLatin1Char('0'))
            .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (seconds < 3600)
        return minutesAndSeconds;
    return QStringLiteral("%1:%2").arg(seconds / 3600).arg(minutesAndSeconds);
}

// "Gerando…", the rows read, then the time since the query started and the rows read per second.
QString progressLines(const QString& reading, qint64 rows, qint64 ms, qint64 perSecond)
{
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    return QStringLiteral("%1\n%2 registros lidos\n%3 decorridos · %4 registros/s")
        .arg(reading, brazil.toString(rows), elapsedText(ms), brazil.toString(perSecond));
}

QString progressText(const QString& reading, qint64 rows, qint64 ms)
{
    return progressLines(reading, rows, ms, ms > 0 ? rows * 1000 / ms : 0);
}

} // namespace

ReportRun::Outcome RunProgress::run(ReportRun& run, const QString& title, QWidget* parent)
{
    const QString reading = QStringLiteral("Gerando o relatório \"%1\"...").arg(title);

    QProgressDialog dialog(progressLines(reading, kWidestRows, kWidestMs, kWidestRate),
                           QStringLiteral("Cancelar"), 0, 0, parent);
    dialog.setWindowTitle(QStringLiteral("Relatório"));
    // Application-modal from the start: no click may reach a window whose report is being made.
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setFixedSize(dialog.sizeHint());

    QElapsedTimer sinceStart;
    qint64 rowsRead = 0;
    const auto tell = [&] {
        dialog.setLabelText(progressText(reading, rowsRead, sinceStart.elapsed()));
    };
    QObject::connect(&run, &ReportRun::progress, &dialog, [&](qint64 rows) {
        rowsRead = rows;
        tell();
    });
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, &dialog, tell);
    QObject::connect(&dialog, &QProgressDialog::canceled, &run, &ReportRun::cancel);

    QEventLoop loop;
    QObject::connect(&run, &ReportRun::finished, &loop, &QEventLoop::quit);
    sinceStart.start();
    tell();
    run.start();
    dialog.show();
    ticks.start(kTickMs);
    loop.exec();
    return run.outcome();
}

} // namespace qr
