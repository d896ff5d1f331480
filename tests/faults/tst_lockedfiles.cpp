// The SQLite file locked by another connection, or opened read-only through SQLite itself: the
// company lookup and a report run either work (a read needs no more than a read-only file, and a
// writer that has only reserved the file lets readers through) or fail within a bounded time with
// a message the user can read, and work again once the lock is let go.
#include "FaultReports.h"
#include "ScreenDriver.h"
#include "ScreenTestEnvironment.h"

#include "gul/Dbgeral.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using Cli_ksv71400::TfrmRatDespesa;

namespace {

const QString kHolder = QStringLiteral("faults-lock-holder");
const QString kReadOnly = QStringLiteral("faults-read-only");
const QString kBusy = QStringLiteral(
    ": o banco de dados está bloqueado por outro programa ou usuário que grava nele. Tente de "
    "novo em instantes.");

} // namespace

class LockedFilesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void aLockedFileIsToldAndWorksOnceFree_data();
    void aLockedFileIsToldAndWorksOnceFree();
    void aFileOpenedReadOnlyServesTheScreen_data();
    void aFileOpenedReadOnlyServesTheScreen();

private:
    // The screen open on the test database with two companies chosen through the lookup.
    void openScreen();
    QStringList takeMessages();
    QString output(const QString& name) const { return files_->filePath(name); }

    std::unique_ptr<ScreenTestEnvironment> environment_;
    std::unique_ptr<ScreenDriver> driver_;
    TfrmRatDespesa* screen_ = nullptr;
    std::unique_ptr<QTemporaryDir> files_;
    const QStringList chosen_{QStringLiteral("02"), QStringLiteral("04")};
};

void LockedFilesTest::init()
{
    files_ = std::make_unique<QTemporaryDir>();
    QVERIFY(files_->isValid());
    environment_ = std::make_unique<ScreenTestEnvironment>();
    QCOMPARE(environment_->start(), QString());
    QVERIFY(faultreports::writeCompanyReport(environment_->reportDirectory()));
}

void LockedFilesTest::cleanup()
{
    driver_.reset();
    screen_ = nullptr;
    environment_.reset();
    files_.reset();
    for (const QString& name : {kHolder, kReadOnly}) {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
}

void LockedFilesTest::openScreen()
{
    screen_ = environment_->open();
    QVERIFY(screen_);
    driver_ = std::make_unique<ScreenDriver>(*screen_);
    driver_->typeDates();
    driver_->chooseCompanyList();
    QVERIFY(driver_->lookUpCompanies(chosen_).offered);
    QCOMPARE(takeMessages(), QStringList());
}

QStringList LockedFilesTest::takeMessages()
{
    const QStringList texts = environment_->messages().texts();
    environment_->messages().clear();
    return texts;
}

void LockedFilesTest::aLockedFileIsToldAndWorksOnceFree_data()
{
    QTest::addColumn<QString>("begin");
    QTest::addColumn<bool>("readersWait");

    // A writer that has written but not committed holds the reserved lock: readers go on.
    QTest::newRow("reserved by a writer") << QStringLiteral("BEGIN IMMEDIATE") << false;
    // An exclusive lock keeps every reader out until it is let go.
    QTest::newRow("locked exclusively") << QStringLiteral("BEGIN EXCLUSIVE") << true;
}

void LockedFilesTest::aLockedFileIsToldAndWorksOnceFree()
{
    QFETCH(QString, begin);
    QFETCH(bool, readersWait);
    // The host's own connection to the file, as it makes it from its settings.
    gul::DatabaseSettings settings;
    settings.database = environment_->database().filePath();
    Dbgeral::dtmDBGeral()->Connect(settings, QString());
    openScreen();

    QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kHolder);
    holder.setDatabaseName(settings.database);
    QVERIFY2(holder.open(), qPrintable(holder.lastError().text()));
    QSqlQuery hold(holder);
    QVERIFY2(hold.exec(begin), qPrintable(hold.lastError().text()));
    QVERIFY2(hold.exec(QStringLiteral("UPDATE EMPRESA SET NMEMPRESA = NMEMPRESA || '.'")),
             qPrintable(hold.lastError().text()));

    const ScreenDriver::Lookup lookup = driver_->lookUpCompanies(chosen_);
    const qint64 run = driver_->exportTo(screen_->btnCsv, output(QStringLiteral("preso.csv")));
    const QStringList told = takeMessages();
    if (!readersWait) {
        QVERIFY(lookup.offered);
        QCOMPARE(told, QStringList());
        QCOMPARE(ScreenDriver::firstColumn(output(QStringLiteral("preso.csv"))), chosen_);
    } else {
        QVERIFY(!lookup.offered);
        QVERIFY(!QFile::exists(output(QStringLiteral("preso.csv"))));
        QCOMPARE(told.size(), 2);
        for (const QString& text : told)
            QVERIFY2(text.contains(QStringLiteral("Não foi possível ")) && text.endsWith(kBusy),
                     qPrintable(text));
        // Bounded: the driver's wait for a busy file, then the message.
        QVERIFY2(lookup.milliseconds < 15000, qPrintable(QString::number(lookup.milliseconds)));
        QVERIFY2(run < 15000, qPrintable(QString::number(run)));
    }

    QVERIFY2(hold.exec(QStringLiteral("ROLLBACK")), qPrintable(hold.lastError().text()));
    QVERIFY(driver_->lookUpCompanies(chosen_).offered);
    driver_->exportTo(screen_->btnCsv, output(QStringLiteral("livre.csv")));
    QCOMPARE(takeMessages(), QStringList());
    QCOMPARE(ScreenDriver::firstColumn(output(QStringLiteral("livre.csv"))), chosen_);
}

void LockedFilesTest::aFileOpenedReadOnlyServesTheScreen_data()
{
    QTest::addColumn<bool>("uri");
    QTest::newRow("QSQLITE_OPEN_READONLY") << false;
    QTest::newRow("file: URI, mode=ro") << true;
}

void LockedFilesTest::aFileOpenedReadOnlyServesTheScreen()
{
    QFETCH(bool, uri);
    const QString path = environment_->database().filePath();
    QSqlDatabase readOnly = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kReadOnly);
    readOnly.setDatabaseName(uri ? QStringLiteral("file:%1?mode=ro").arg(path) : path);
    readOnly.setConnectOptions(uri ? QStringLiteral("QSQLITE_OPEN_URI")
                                   : QStringLiteral("QSQLITE_OPEN_READONLY"));
    QVERIFY2(readOnly.open(), qPrintable(readOnly.lastError().text()));
    // SQLite itself refuses to write through it: the connection is read-only indeed.
    QSqlQuery write(readOnly);
    QVERIFY(!write.exec(QStringLiteral("UPDATE EMPRESA SET NMEMPRESA = 'x'")));
    Dbgeral::dtmDBGeral()->adcGeral()->Attach(kReadOnly, gul::SqlDialect::Sqlite);
    openScreen();

    driver_->exportTo(screen_->btnCsv, output(QStringLiteral("leitura.csv")));
    QCOMPARE(takeMessages(), QStringList());
    QCOMPARE(ScreenDriver::firstColumn(output(QStringLiteral("leitura.csv"))), chosen_);
}

QTEST_MAIN(LockedFilesTest)
#include "tst_lockedfiles.moc"
