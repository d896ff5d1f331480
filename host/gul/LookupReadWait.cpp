/*
 * Waits for a lookup's read in up to three steps: a blocking wait, an event loop without user
 * input, then the same loop under a progress dialog. Each later step is entered only while the
 * read still runs. ReadAside hands Wait to a query as its way of waiting.
 */
#include "gul/LookupReadWait.h"

#include "db/AsideRead.h"
#include "db/TSqlQuery.h"

#include <QApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QTimer>

namespace gul {

namespace {

bool running(const db::AsideRead& read)
{
    return read.outcome() == db::AsideRead::Outcome::Running;
}

// Until the read ends or the time runs out, with the user's input held for later.
void waitQuietly(db::AsideRead& read, QEventLoop& loop)
{
    QTimer shown;
    shown.setSingleShot(true);
    QObject::connect(&shown, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The quiet time is already spent, so 1000 - 500 = 500 ms are left before the dialog.
    shown.start(LookupReadWait::kProgressAfterMs - LookupReadWait::kQuietMs);
    if (running(read))
        loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void waitWithProgress(db::AsideRead& read, QEventLoop& loop)
{
    QProgressDialog progress(QStringLiteral("Lendo a lista…"), QStringLiteral("Cancelar"), 0, 0,
                             QApplication::activeWindow());
    progress.setObjectName(QStringLiteral("dlgLendoLista"));
    progress.setWindowTitle(QStringLiteral("Pesquisa"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    const auto giveUp = [&read, &loop] {
        read.Cancel();
        loop.quit();
    };
    QObject::connect(&progress, &QProgressDialog::canceled, &loop, giveUp);
    QObject::connect(&progress, &QDialog::rejected, &loop, giveUp);
    progress.show();
    // User input is let in here, or "Cancelar" could not be pressed.
    if (running(read))
        loop.exec();
}

} // namespace

void LookupReadWait::Wait(db::AsideRead& read)
{
    if (read.WaitFor(kQuietMs))
        return;
    QEventLoop loop;
    // The quit is queued because a direct one made before exec starts would be lost; a queued one
    // is handled once the loop runs.
    read.WhenDone(
        [&loop] { QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection); });
    // Once it is gone, the read cannot reach the loop any more.
    const auto forget = qScopeGuard([&read] { read.WhenDone({}); });
    waitQuietly(read, loop);
    if (running(read))
        waitWithProgress(read, loop);
}

void LookupReadWait::ReadAside(db::TDataSet* dataSet)
{
    auto* query = qobject_cast<db::TSqlQuery*>(dataSet);
    // A wait set earlier is kept, and a null or other kind of data set is left alone.
    if (query && !query->HasAsideWait())
        query->SetAsideWait(&LookupReadWait::Wait);
}

} // namespace gul
