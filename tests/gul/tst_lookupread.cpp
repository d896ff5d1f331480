// A lookup's rows read on a thread and a connection of their own, on a SQLite file of the test's
// own, through Pesqlista.PesquisaLista as a lookup button runs it: a quick read offers its rows and
// shows no progress; a read that waits (a long statement, a lock another connection holds) shows
// "Lendo a lista…" past a second, and its Cancelar or Esc gives the window back at once with no
// lookup shown, the statement stopped; the next lookup works; a read that fails says what a read
// on the window's own connection says.
#include "GulTestEnvironment.h"
#include "SqliteTestDatabase.h"

#include "db/AsideRead.h"
#include "db/DatabaseLock.h"
#include "db/EDatabaseError.h"
#include "db/TDataSource.h"
#include "db/TField.h"
#include "db/TSqlQuery.h"
#include "gul/LookupReadWait.h"
#include "gul/Pesqlista.h"
#include "rtl/Exception.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <functional>

using rtl::AnsiString;
using rtl::AnsiStringList;

namespace {

// Far more rows than a second can count, each one a step SQLite's interrupt stops.
const AnsiStringList kSlowBranches{
    AnsiString("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N"),
    AnsiString("WHERE I < 2000000000) SELECT printf('%04d', MAX(I)) AS CDFILIAL,"),
    AnsiString("'Nome' AS NMFILIAL FROM N")};

// The reading threads still alive in this process, by the name the kernel keeps.
int readThreads()
{
    int alive = 0;
    for (const QString& task :
         QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("ksv-aside-read"))
            ++alive;
    }
    return alive;
}

QProgressDialog* readProgress()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* progress = qobject_cast<QProgressDialog*>(window);
        if (progress && progress->isVisible() &&
            progress->objectName() == QLatin1String("dlgLendoLista"))
            return progress;
    }
    return nullptr;
}

// How a lookup went, and when its progress showed and was given up, from its click.
struct LookupRun {
    enum class End { Chose, Cancelled, Failed } end = End::Chose;
    QStringList offered;
    QString failure;
    qint64 shownAfterMs = -1;
    qint64 cancelAfterMs = -1;
    qint64 returnedAfterMs = -1;
    QString progressText;
};

enum class GiveUp { Never, ByButton, ByEsc };

} // namespace

class tst_LookupRead : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { environment_.stop(); }
    void init();
    void cleanup();

    void aQuickReadOffersTheRowsWithNoProgress();
    void aLongReadShowsTheProgressAndCancelGivesTheWindowBack_data();
    void aLongReadShowsTheProgressAndCancelGivesTheWindowBack();
    void aLockHeldElsewhereIsWaitedForAndCancelled();
    void aLockThatOutlastsTheTriesIsToldAsEverywhere();
    void aFailedReadSaysWhatAReadInPlaceSays();
    void uncommittedChangesOfTheConnectionAreSeen();

private:
    LookupRun lookUp(GiveUp giveUp);
    void holdLock();
    void releaseLock();

    GulTestEnvironment environment_;
    testsupport::SqliteTestDatabase sqlite_;
    std::unique_ptr<QWidget> form_;
    db::TSqlQuery* branches_ = nullptr;
    db::TDataSource* source_ = nullptr;
};

void tst_LookupRead::initTestCase()
{
    QVERIFY2(sqlite_.isValid(), qPrintable(sqlite_.errorString()));
    // A short wait for a lock at each try, as the host's own connections have a bounded one.
    QSqlDatabase connection = sqlite_.database();
    connection.close();
    connection.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=100"));
    QVERIFY(connection.open());
    environment_.start();
}

void tst_LookupRead::init()
{
    environment_.messages().clear();
    form_ = std::make_unique<QWidget>();
    branches_ = new db::TSqlQuery(form_.get());
    branches_->setObjectName(QStringLiteral("qryFilial"));
    branches_->SetConnectionName(sqlite_.connectionName());
    branches_->SetSQL(
        {AnsiString("SELECT CDFILIAL, NMFILIAL FROM FILIAL"), AnsiString("ORDER BY CDFILIAL")});
    for (const char* name : {"CDFILIAL", "NMFILIAL"}) {
        auto* field = new db::TField(form_.get());
        field->SetFieldName(AnsiString(name));
        field->SetDataSet(branches_);
    }
    source_ = new db::TDataSource(form_.get());
    source_->SetDataSet(branches_);
    form_->show();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
}

void tst_LookupRead::cleanup()
{
    releaseLock();
    form_.reset();
}

void tst_LookupRead::holdLock()
{
    QSqlDatabase locker = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "locker");
    locker.setDatabaseName(sqlite_.filePath());
    QVERIFY(locker.open());
    QSqlQuery exclusive(locker);
    QVERIFY2(exclusive.exec(QStringLiteral("BEGIN EXCLUSIVE")),
             qPrintable(exclusive.lastError().text()));
}

void tst_LookupRead::releaseLock()
{
    if (!QSqlDatabase::contains(QStringLiteral("locker")))
        return;
    {
        QSqlDatabase locker = QSqlDatabase::database(QStringLiteral("locker"));
        QSqlQuery(locker).exec(QStringLiteral("ROLLBACK"));
        locker.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("locker"));
}

// The lookup as its button runs it, the progress watched from the loops the wait runs.
LookupRun tst_LookupRead::lookUp(GiveUp giveUp)
{
    LookupRun run;
    QElapsedTimer sinceClick;
    QTimer watcher;
    connect(&watcher, &QTimer::timeout, [&] {
        QProgressDialog* progress = readProgress();
        if (!progress || run.shownAfterMs >= 0)
            return;
        run.shownAfterMs = sinceClick.elapsed();
        run.progressText = progress->labelText();
        // Shown only while the statement has not returned: it is under way, and the one it waits
        // for (a count for minutes, or a lock the test holds) cannot end first.
        if (giveUp == GiveUp::Never)
            return;
        run.cancelAfterMs = sinceClick.elapsed();
        if (giveUp == GiveUp::ByButton)
            QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
        else
            QTest::keyClick(progress->windowHandle(), Qt::Key_Escape);
    });
    watcher.start(10);
    const Pesqlista::Chooser chooser = [&run](const Pesqlista::Lookup& lookup) {
        for (lookup.dataSet->First(); !lookup.dataSet->Eof(); lookup.dataSet->Next())
            run.offered.append(
                lookup.dataSet->FieldByName(lookup.keyField)->AsString().toUnicode());
        return std::optional<QList<AnsiString>>(QList<AnsiString>{});
    };
    AnsiString list;
    sinceClick.start();
    try {
        Pesqlista::PesquisaLista(source_, AnsiString("CDFILIAL"), AnsiString("Filial|x"), false,
                                 list, chooser);
    } catch (const rtl::EAbort&) {
        run.end = LookupRun::End::Cancelled;
    } catch (const rtl::Exception& failure) {
        run.end = LookupRun::End::Failed;
        run.failure = failure.message();
    }
    run.returnedAfterMs = sinceClick.elapsed();
    return run;
}

void tst_LookupRead::aQuickReadOffersTheRowsWithNoProgress()
{
    const LookupRun run = lookUp(GiveUp::ByButton);
    QCOMPARE(int(run.end), int(LookupRun::End::Chose));
    QCOMPARE(run.offered, (QStringList{"0001", "0002", "0003"}));
    QCOMPARE(run.shownAfterMs, -1);
    QVERIFY(branches_->HasAsideWait());
}

void tst_LookupRead::aLongReadShowsTheProgressAndCancelGivesTheWindowBack_data()
{
    QTest::addColumn<int>("giveUp");
    QTest::newRow("Cancelar") << int(GiveUp::ByButton);
    QTest::newRow("Esc") << int(GiveUp::ByEsc);
}

void tst_LookupRead::aLongReadShowsTheProgressAndCancelGivesTheWindowBack()
{
    QFETCH(int, giveUp);
    branches_->SetSQL(kSlowBranches);
    const LookupRun run = lookUp(GiveUp(giveUp));
    QCOMPARE(int(run.end), int(LookupRun::End::Cancelled));
    QVERIFY(run.offered.isEmpty());
    QCOMPARE(run.progressText, QStringLiteral("Lendo a lista…"));
    QVERIFY2(run.shownAfterMs >= gul::LookupReadWait::kProgressAfterMs - 50,
             qPrintable(QString::number(run.shownAfterMs)));
    QVERIFY(run.cancelAfterMs >= 0);
    const qint64 afterCancel = run.returnedAfterMs - run.cancelAfterMs;
    QVERIFY2(afterCancel < 500, qPrintable(QString::number(afterCancel)));
    QVERIFY(!readProgress());
    QVERIFY(!branches_->Active());
    QCOMPARE(environment_.messages().texts(), QStringList());
    // The statement, which would count for minutes, was stopped: its thread is gone.
    QTRY_COMPARE_WITH_TIMEOUT(readThreads(), 0, 1000);

    branches_->SetSQL(
        {AnsiString("SELECT CDFILIAL, NMFILIAL FROM FILIAL"), AnsiString("ORDER BY CDFILIAL")});
    const LookupRun next = lookUp(GiveUp::Never);
    QCOMPARE(int(next.end), int(LookupRun::End::Chose));
    QCOMPARE(next.offered.size(), 3);
}

void tst_LookupRead::aLockHeldElsewhereIsWaitedForAndCancelled()
{
    holdLock();
    const LookupRun run = lookUp(GiveUp::ByButton);
    QCOMPARE(int(run.end), int(LookupRun::End::Cancelled));
    QVERIFY(run.shownAfterMs >= 0);
    QVERIFY2(run.returnedAfterMs - run.cancelAfterMs < 500,
             qPrintable(QString::number(run.returnedAfterMs - run.cancelAfterMs)));
    QCOMPARE(environment_.messages().texts(), QStringList());

    releaseLock();
    const LookupRun next = lookUp(GiveUp::Never);
    QCOMPARE(int(next.end), int(LookupRun::End::Chose));
    QCOMPARE(next.offered.size(), 3);
}

// Nobody cancels: the progress stays until the tries are over, then the lock is told in the
// words every read of the host uses.
void tst_LookupRead::aLockThatOutlastsTheTriesIsToldAsEverywhere()
{
    holdLock();
    const LookupRun run = lookUp(GiveUp::Never);
    QCOMPARE(int(run.end), int(LookupRun::End::Failed));
    QVERIFY(run.shownAfterMs >= 0);
    QVERIFY2(run.failure.contains(db::DatabaseLockedReason()), qPrintable(run.failure));
    QVERIFY2(run.failure.startsWith(QStringLiteral("qryFilial: ")), qPrintable(run.failure));
    QVERIFY(!readProgress());
}

void tst_LookupRead::aFailedReadSaysWhatAReadInPlaceSays()
{
    branches_->SetSQL({AnsiString("SELECT CDFILIAL, NMFILIAL FROM FILIAL_QUE_NAO_EXISTE")});
    QString inPlace;
    try {
        branches_->Open();
    } catch (const db::EDatabaseError& failure) {
        inPlace = failure.message();
    }
    QVERIFY(!inPlace.isEmpty());
    const LookupRun run = lookUp(GiveUp::Never);
    QCOMPARE(int(run.end), int(LookupRun::End::Failed));
    QCOMPARE(run.failure, inPlace);
    QCOMPARE(run.shownAfterMs, -1);
}

// A connection holding changes of its own not yet committed reads its lookups on itself, where
// they are seen; another connection would not see them.
void tst_LookupRead::uncommittedChangesOfTheConnectionAreSeen()
{
    QSqlDatabase connection = sqlite_.database();
    QVERIFY(connection.transaction());
    QVERIFY(QSqlQuery(connection)
                .exec(QStringLiteral(
                    "INSERT INTO FILIAL (CDFILIAL, NMFILIAL) VALUES ('0004', 'Filial Nova')")));
    db::AsideRead::MarkUncommittedWork(connection, true);
    const LookupRun inPlace = lookUp(GiveUp::Never);
    QCOMPARE(inPlace.offered, (QStringList{"0001", "0002", "0003", "0004"}));

    QVERIFY(connection.rollback());
    db::AsideRead::MarkUncommittedWork(connection, false);
    branches_->Close();
    QCOMPARE(lookUp(GiveUp::Never).offered, (QStringList{"0001", "0002", "0003"}));
}

QTEST_MAIN(tst_LookupRead)
#include "tst_lookupread.moc"
