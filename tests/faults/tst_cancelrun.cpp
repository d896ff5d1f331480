// A report run cancelled halfway through its progress dialog's "Cancelar": the run stops at once,
// leaves no file, not even a part of one, says nothing, and the screen runs the next report whole.
// The run cancelled is of the report that reads without end, so it is still reading when the
// click lands.
#include "ExpenseRows.h"
#include "FaultReports.h"
#include "ScreenDriver.h"
#include "ScreenTestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using Cli_ksv71400::TfrmRatDespesa;

class CancelRunTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void aCancelledRunStopsAndLeavesNoFile();

private:
    ScreenTestEnvironment environment_;
    QTemporaryDir files_;
    int rows_ = 0;
};

void CancelRunTest::initTestCase()
{
    QVERIFY(files_.isValid());
    QCOMPARE(environment_.start(), QString());
    QVERIFY(faultreports::installModuleAndEndlessReports(environment_.reportDirectory()));
    // The rows of the module's report, run whole after the cancel.
    rows_ = faultRowCount(3000);
    QCOMPARE(addExpenseRows(environment_.database().database(), rows_), QString());
}

void CancelRunTest::cleanupTestCase()
{
    environment_.stop();
}

void CancelRunTest::aCancelledRunStopsAndLeavesNoFile()
{
    TfrmRatDespesa* screen = environment_.open();
    QVERIFY(screen);
    ScreenDriver driver(*screen);
    driver.typeDates();
    QVERIFY(screen->ChosenReport());
    const QString moduleReport = screen->ChosenReport()->title;
    QVERIFY(driver.chooseReport(faultreports::kEndlessReport));

    // "Cancelar" is clicked once the dialog tells the first rows read. From its first sight the
    // dialog tells the time and the rate, and "Cancelar" stays where it was as the figures grow.
    QString toldWhenCancelled;
    QString toldFirst;
    QRect cancelFirst;
    QElapsedTimer sinceCancel;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        QProgressDialog* progress = ScreenDriver::runProgress();
        if (!progress || sinceCancel.isValid())
            return;
        auto* cancel = progress->findChild<QPushButton*>();
        QVERIFY(cancel);
        if (toldFirst.isEmpty()) {
            toldFirst = progress->labelText();
            cancelFirst = cancel->geometry();
        }
        if (ScreenDriver::rowsShown(*progress) <= 0)
            return;
        toldWhenCancelled = progress->labelText();
        QCOMPARE(cancel->text(), QStringLiteral("Cancelar"));
        QCOMPARE(cancel->geometry(), cancelFirst);
        sinceCancel.start();
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    watcher.start(5);
    const QString cancelled = files_.filePath(QStringLiteral("cancelado.pdf"));
    driver.exportTo(screen->btnPdf, cancelled);
    watcher.stop();

    QVERIFY2(sinceCancel.isValid(), "the run ended before it told any progress");
    QVERIFY2(toldFirst.contains(QStringLiteral(" decorridos · ")) &&
                 toldFirst.endsWith(QStringLiteral(" registros/s")),
             qPrintable(toldFirst));
    qInfo("cancelled at \"%s\"; the click was over %lld ms after \"Cancelar\"",
          qPrintable(toldWhenCancelled.section(u'\n', 1)), sinceCancel.elapsed());
    QVERIFY2(sinceCancel.elapsed() < 3000, qPrintable(QString::number(sinceCancel.elapsed())));
    QCOMPARE(QDir(files_.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(environment_.messages().texts(), QStringList());
    QVERIFY(!ScreenDriver::runProgress());
    QVERIFY(screen->isVisible());
    QVERIFY(screen->btnCsv->Enabled());

    QVERIFY(driver.chooseReport(moduleReport));
    const QString whole = files_.filePath(QStringLiteral("inteiro.csv"));
    driver.exportTo(screen->btnCsv, whole);
    QCOMPARE(environment_.messages().texts(), QStringList());
    QCOMPARE(ScreenDriver::firstColumn(whole).size(), rows_);
}

QTEST_MAIN(CancelRunTest)
#include "tst_cancelrun.moc"
