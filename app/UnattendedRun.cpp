/*
 * Takes one request from lock to written file and turns each outcome into an exit code. The lock
 * is taken first and held while the screen is found, the filter applied, the report chosen and the
 * export made, in that order. Failures come back in three ways: a false or empty answer, an
 * exception, or an error that the presenter collected while the screen went on, which is why its
 * count is compared between steps.
 */
#include "UnattendedRun.h"

#include "BatchPresenter.h"
#include "ScreenFilter.h"

#include "frm/Dadosgerrel.h"
#include "rtl/Exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTextStream>

#include <utility>

namespace {

// Returns the exit code, so a caller reports and leaves in one statement.
int failed(const QString& message)
{
    QTextStream(stderr) << QStringLiteral("Erro: ") << message << Qt::endl;
    return 1;
}

// The report screen the host opened, made active so its activation has run.
frm::TfrmDadosGerRel* openedScreen(QMdiArea& area)
{
    // The first window that holds a report screen is taken; the others are passed over.
    for (QMdiSubWindow* window : area.subWindowList()) {
        auto* screen = qobject_cast<frm::TfrmDadosGerRel*>(window->widget());
        if (!screen)
            continue;
        if (area.activeSubWindow() != window)
            area.setActiveSubWindow(window);
        QCoreApplication::processEvents();
        return screen;
    }
    return nullptr;
}

QString lockProblem(const QLockFile& lock, const QString& path)
{
    // LockFailedError means that another holds the lock; any other error is told as a lock file
    // that could not be made.
    if (lock.error() != QLockFile::LockFailedError)
        return QStringLiteral("não foi possível criar o arquivo de trava %1.lock (sem permissão de "
                              "escrita na pasta?); o relatório não foi gravado.")
            .arg(QDir::toNativeSeparators(path));
    qint64 pid = 0;
    QString host;
    QString program;
    lock.getLockInfo(&pid, &host, &program);
    return QStringLiteral("outra execução (processo %1) está gravando %2; esta não o grava. "
                          "Tente de novo quando ela terminar.")
        .arg(pid)
        .arg(QDir::toNativeSeparators(path));
}

} // namespace

UnattendedRun::UnattendedRun(QMdiArea* area, SavedFilterStore store,
                             const BatchPresenter& presenter, QDate today)
    : area_(area), store_(std::move(store)), presenter_(presenter), today_(today)
{
}

int UnattendedRun::run(const Request& request)
{
    // Absolute, so that runs started in different folders with different relative paths to one
    // file meet at the same lock.
    const QString path = QFileInfo(request.path).absoluteFilePath();
    QLockFile lock(path + QStringLiteral(".lock"));
    // Only a lock whose process ended is taken over, however old.
    lock.setStaleLockTime(0);
    // Does not wait: a file being written by another run is refused at once. The lock is released
    // when this method returns, after the export and its checks.
    if (!lock.tryLock(0))
        return failed(lockProblem(lock, path));
    try {
        return runLocked(request, path);
    } catch (const rtl::EAbort&) {
        // A check of the screen stopped the run; its message is on the standard error.
        return presenter_.errors().isEmpty()
                   ? failed(QStringLiteral("a execução foi interrompida sem mensagem."))
                   : 1;
    } catch (const rtl::Exception& e) {
        return failed(e.message());
    }
}

int UnattendedRun::runLocked(const Request& request, const QString& path)
{
    // Counted before the screen is activated, so an error from its activation fails the run, while
    // older ones do not: with 2 before, a third makes the result 1.
    const qsizetype errorsBefore = presenter_.errors().size();
    frm::TfrmDadosGerRel* screen = openedScreen(*area_);
    if (!screen)
        return failed(QStringLiteral("o módulo não abriu uma tela de relatório."));
    const QString key = ScreenFilter::screenKey(*screen);
    const std::optional<QByteArray> document = store_.find(key, request.filterName);
    if (!document) {
        QStringList names;
        // Listed just for the message, so the reader of a log sees which names would have worked.
        for (const SavedFilterStore::Filter& filter : store_.list(key))
            names.append(QStringLiteral("\"%1\"").arg(filter.name));
        return failed(QStringLiteral("não há o filtro \"%1\" deste operador nesta tela%2.")
                          .arg(request.filterName,
                               names.isEmpty()
                                   ? QStringLiteral(" (ele não tem nenhum)")
                                   : QStringLiteral("; os dele: %1").arg(names.join(u", "))));
    }
    // A notice is a warning: it is written out and the run goes on.
    const QString notice = ScreenFilter::apply(*screen, *document, today_, request.filterName);
    if (!notice.isEmpty())
        QTextStream(stderr) << QStringLiteral("Aviso: ") << notice << Qt::endl;
    // After the filter, which brings a report of its own: a title asked for must have the last
    // word.
    if (!request.reportTitle.isEmpty() && !ScreenFilter::chooseReport(*screen, request.reportTitle))
        return failed(
            QStringLiteral("a tela não tem o relatório \"%1\".").arg(request.reportTitle));
    // Stops before the export, so a filter applied with errors writes no report.
    if (presenter_.errors().size() > errorsBefore)
        return 1;
    if (!screen->ExportChosenReport(request.output, path))
        return failed(QStringLiteral("o relatório não foi gravado."));
    // An export that returns true still fails the run when an error was presented meanwhile.
    if (presenter_.errors().size() > errorsBefore)
        return 1;
    // Qt gives size 0 for a missing file too, so this catches both a file never written and an
    // empty one.
    if (QFileInfo(path).size() <= 0)
        return failed(
            QStringLiteral("o arquivo %1 ficou vazio.").arg(QDir::toNativeSeparators(path)));
    QTextStream(stdout)
        << QStringLiteral("Relatório gravado em %1.").arg(QDir::toNativeSeparators(path))
        << Qt::endl;
    return 0;
}
