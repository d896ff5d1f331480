#include "qr/RunProgress.h"

#include "qr/CountText.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressBar>
#include <QProgressDialog>
#include <QTimer>

#include <algorithm>

namespace qr {

namespace {

// How often the time and the rate are told again while no row comes.
constexpr int kTickMs = 250;
// How long no row may come, while the run waits for them, before the dialog says the run waits on
// its server (connecting, a long sort, a server that stopped answering).
constexpr qint64 kQuietMs = 3000;
// The widest figures the dialog is sized for from the start, so that it never grows (and its
// "Cancelar" never moves) as the figures do.
constexpr qint64 kWidestRows = 999'999'999;
constexpr qint64 kWidestMs = (99LL * 3600 + 59 * 60 + 59) * 1000;
constexpr qint64 kWidestRate = 99'999'999;
constexpr int kWidestPages = 99'999'999;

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

// Where a run is: the rows read, the pages made or painted, the time since it started.
struct Figures {
    qint64 rows = 0;
    int pagesMade = 0;
    int pagesPainted = 0;
    int pagesToPaint = 0; // 0 until every row has come and the pages are painted
    qint64 ms = 0;
    qint64 perSecond = 0;
};

// The pages as far as they are: made while the rows come ("12 páginas feitas"), then painted once
// they all have ("Página 3 de 25.001"); nothing for a run that makes no pages (CSV, XLSX).
QString pagesLine(const Figures& figures)
{
    if (figures.pagesToPaint > 0)
        return QStringLiteral("Página %1 de %2")
            .arg(GroupedNumber(std::min(figures.pagesPainted + 1, figures.pagesToPaint)),
                 GroupedNumber(figures.pagesToPaint));
    if (figures.pagesMade > 0)
        return CountText(figures.pagesMade, QStringLiteral("página feita"),
                         QStringLiteral("páginas feitas"));
    return {};
}

// "Gerando…", the rows read, the pages, then the time since the query started and the rows read
// per second.
QString progressLines(const QString& reading, const Figures& figures, const QString& pages)
{
    QString text =
        reading + QLatin1Char('\n') +
        CountText(figures.rows, QStringLiteral("registro lido"), QStringLiteral("registros lidos"));
    if (!pages.isEmpty())
        text += QLatin1Char('\n') + pages;
    return text + QStringLiteral("\n%1 decorridos · %2 registros/s")
                      .arg(elapsedText(figures.ms), GroupedNumber(figures.perSecond));
}

QString waitingLine(qint64 quietMs)
{
    return QStringLiteral("Aguardando o servidor do banco de dados há %1…")
        .arg(elapsedText(quietMs));
}

// The longest line the dialog may show, which it is sized for.
QString noFreeConnectionLine(qint64 waitedMs)
{
    return QStringLiteral("Aguardando conexão livre no servidor do banco de dados (todas estão em "
                          "uso) há %1…")
        .arg(elapsedText(waitedMs));
}

// The bar: busy while the rows come, the share of the pages painted once they are painted.
void showShare(QProgressBar& bar, const Figures& figures)
{
    if (figures.pagesToPaint <= 0)
        return;
    if (bar.maximum() != figures.pagesToPaint)
        bar.setRange(0, figures.pagesToPaint);
    bar.setValue(std::min(figures.pagesPainted, figures.pagesToPaint));
}

} // namespace

ReportRun::Outcome RunProgress::run(ReportRun& run, const QString& title, QWidget* parent)
{
    const QString reading = QStringLiteral("Gerando o relatório \"%1\"...").arg(title);
    const Figures widest{kWidestRows,  kWidestPages, kWidestPages,
                         kWidestPages, kWidestMs,    kWidestRate};

    QProgressDialog dialog(progressLines(reading, widest, pagesLine(widest)) + u'\n' +
                               noFreeConnectionLine(kWidestMs),
                           QStringLiteral("Cancelar"), 0, 0, parent);
    auto* bar = new QProgressBar(&dialog);
    bar->setObjectName(QStringLiteral("barProgresso"));
    bar->setRange(0, 0);
    dialog.setBar(bar);
    dialog.setWindowTitle(QStringLiteral("Relatório"));
    // Application-modal from the start: no click may reach a window whose report is being made.
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setFixedSize(dialog.sizeHint());

    QElapsedTimer sinceStart;
    // A run that makes pages tells them from its first; the line stays from then on, so the
    // dialog never changes its lines under the operator's eyes.
    bool makesPages = false;
    // Rows as the run counts them, each one, to see whether any came since the last tick.
    QElapsedTimer sinceRow;
    qint64 rowsSeen = 0;
    // Since the run began to wait for a free connection on its server; invalid while it does not.
    QElapsedTimer waitingForConnection;
    const auto tell = [&] {
        const PageProgress& pages = run.pages();
        const qint64 ms = sinceStart.elapsed();
        const qint64 rowsRead = run.rowCount();
        const Figures figures{rowsRead,
                              pages.made.load(std::memory_order_relaxed),
                              pages.painted.load(std::memory_order_relaxed),
                              pages.toPaint.load(std::memory_order_relaxed),
                              ms,
                              ms > 0 ? rowsRead * 1000 / ms : 0};
        makesPages = makesPages || figures.pagesMade > 0;
        const QString pagesText = makesPages ? pagesLine(figures) : QString();
        if (rowsRead != rowsSeen) {
            rowsSeen = rowsRead;
            sinceRow.restart();
        }
        QString text = progressLines(reading, figures, pagesText);
        if (!run.waitingForConnection())
            waitingForConnection.invalidate();
        else if (!waitingForConnection.isValid())
            waitingForConnection.start();
        if (waitingForConnection.isValid())
            text += u'\n' + noFreeConnectionLine(waitingForConnection.elapsed());
        else if (run.readingRows() && sinceRow.elapsed() >= kQuietMs)
            text += u'\n' + waitingLine(sinceRow.elapsed());
        dialog.setLabelText(text);
        showShare(*bar, figures);
    };
    QObject::connect(&run, &ReportRun::progress, &dialog, tell);
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, &dialog, tell);
    QObject::connect(&dialog, &QProgressDialog::canceled, &run, &ReportRun::cancel);

    QEventLoop loop;
    QObject::connect(&run, &ReportRun::finished, &loop, &QEventLoop::quit);
    sinceStart.start();
    sinceRow.start();
    tell();
    run.start();
    dialog.show();
    ticks.start(kTickMs);
    loop.exec();
    return run.outcome();
}

} // namespace qr
