/*
 * Runs SavedFilterStore against a real database and checks that what one store writes, another
 * store on a new connection reads back. initTestCase starts one database for the whole run and
 * keeps it in one of three pointers, leaving the other two null. Its first connection, remembered
 * by name, is the one removeRows uses to empty the table around each test and each data row. The
 * tests get their stores from restartedStore, which picks the way to connect by the pointer that
 * is set, so it needs initTestCase to have succeeded. The test of a missing table works on a
 * second SQLite file, so the shared one keeps its table.
 */
#include "FirebirdTestServer.h"
#include "PostgresTestServer.h"
#include "SqliteTestDatabase.h"

#include "SavedFilterStore.h"

#include "rtl/Exception.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <functional>
#include <memory>

// The saved filters on the database the test is built for (KSV_FILTER_DATABASE: sqlite, firebird
// or odbc). Each new store on a new connection is a host started afresh. On the servers' shared
// databases the rows are committed, as a host's are, and taken away before and after.
class tst_FilterStore : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void keepsFiltersAcrossRestarts();
    void operatorsNeverSeeEachOther();
    void namesTheDatabaseCanHold_data();
    void namesTheDatabaseCanHold();
    void keepsTheLastFilterAndTheChoiceToOpenWithIt();
    void tableMadeWhenAnOlderDatabaseLacksIt();

private:
    // A store as a host started now would make it, on a connection of its own.
    SavedFilterStore restartedStore(const QString& operatorCode);
    void removeRows();

    // One of these three is set and stays so for the run. The tests ask the pointers, not the
    // build's setting, which database they are on.
    std::unique_ptr<testsupport::SqliteTestDatabase> sqlite_;
    std::unique_ptr<testsupport::FirebirdTestServer> firebird_;
    std::unique_ptr<testsupport::PostgresTestServer> postgres_;
    // A name rather than a QSqlDatabase: Qt keeps the connection registered under it, and no
    // handle lives on in the test object.
    QString firstConnection_;
};

namespace {

const QString kScreen = QStringLiteral("Cli_ksv71400::TfrmRatDespesa");
// Documents are compared byte for byte with what comes back, so a store that reformatted the JSON
// would fail.
const QByteArray kDocument = R"({"report":"Rateio por empresa","values":{"cbbStatus":"Todas"}})";

QString database()
{
    // The build must define the macro with its quotes, since QStringLiteral takes only a string
    // literal.
    return QStringLiteral(KSV_FILTER_DATABASE);
}

} // namespace

void tst_FilterStore::initTestCase()
{
    // Any setting but sqlite and firebird ends in the PostgreSQL branch, odbc included. A failure
    // here makes Qt Test leave out the test functions.
    QSqlDatabase first;
    if (database() == u"sqlite") {
        sqlite_ = std::make_unique<testsupport::SqliteTestDatabase>();
        QVERIFY2(sqlite_->isValid(), qPrintable(sqlite_->errorString()));
        first = sqlite_->database();
    } else if (database() == u"firebird") {
        firebird_ = std::make_unique<testsupport::FirebirdTestServer>();
        QVERIFY2(firebird_->isValid(), qPrintable(firebird_->errorString()));
        first = firebird_->open();
    } else {
        postgres_ = std::make_unique<testsupport::PostgresTestServer>();
        QVERIFY2(postgres_->isValid(), qPrintable(postgres_->errorString()));
        first = postgres_->open();
    }
    QVERIFY2(first.isOpen(), qPrintable(first.lastError().text()));
    firstConnection_ = first.connectionName();
}

void tst_FilterStore::init()
{
    removeRows();
}

void tst_FilterStore::cleanup()
{
    removeRows();
}

void tst_FilterStore::removeRows()
{
    // With false, a connection found closed is not quietly opened again: the DELETE then fails and
    // is reported.
    QSqlQuery query(QSqlDatabase::database(firstConnection_, false));
    // No WHERE, since the tests write as ANA and as JOAO. A row left by either would upset the
    // next test's counts.
    QVERIFY2(query.exec(QStringLiteral("DELETE FROM FILTRO_OPERADOR")),
             qPrintable(query.lastError().text()));
}

SavedFilterStore tst_FilterStore::restartedStore(const QString& operatorCode)
{
    QString name;
    if (sqlite_) {
        // The counter gives restart-1, restart-2 and so on. Adding a connection under a name in
        // use would replace the earlier one, which a store still held by a test may be working on.
        static int count = 0;
        QSqlDatabase connection = QSqlDatabase::addDatabase(
            QStringLiteral("QSQLITE"), QStringLiteral("restart-%1").arg(++count));
        connection.setDatabaseName(sqlite_->filePath());
        connection.open();
        name = connection.connectionName();
    } else {
        // The handle is a temporary, but the connection stays registered in Qt, so its name is
        // enough for the store.
        name = (firebird_ ? firebird_->open() : postgres_->open()).connectionName();
    }
    return SavedFilterStore(name, operatorCode);
}

void tst_FilterStore::keepsFiltersAcrossRestarts()
{
    const QByteArray changed = R"({"report":"Rateio por filial"})";
    // Each call makes another store, so anything kept only in memory would be lost before the next
    // line reads it.
    restartedStore(QStringLiteral("ANA")).save(kScreen, QStringLiteral("Fechamento"), kDocument);
    restartedStore(QStringLiteral("ANA")).save(kScreen, QStringLiteral("Ano"), kDocument);
    QCOMPARE(restartedStore(QStringLiteral("ANA")).find(kScreen, QStringLiteral("Fechamento")),
             kDocument);

    // Saved again under its name: replaced, not doubled.
    restartedStore(QStringLiteral("ANA")).save(kScreen, QStringLiteral(" Fechamento "), changed);
    QList<SavedFilterStore::Filter> listed = restartedStore(QStringLiteral("ANA")).list(kScreen);
    // Two and not three: " Fechamento " matches the stored name once the spaces around it are
    // trimmed.
    QCOMPARE(listed.size(), 2);
    // Saved second but listed first: the order is by name, not by time of saving.
    QCOMPARE(listed.at(0).name, QStringLiteral("Ano"));
    QCOMPARE(listed.at(1).document, changed);

    restartedStore(QStringLiteral("ANA"))
        .rename(kScreen, QStringLiteral("Fechamento"), QStringLiteral("Fechamento do mês"));
    const SavedFilterStore after = restartedStore(QStringLiteral("ANA"));
    QVERIFY(!after.find(kScreen, QStringLiteral("Fechamento")));
    // The rename carries the document along, here the one from the second save.
    QCOMPARE(after.find(kScreen, QStringLiteral("Fechamento do mês")), changed);
    // Onto another filter's name: refused as such, both kept.
    try {
        after.rename(kScreen, QStringLiteral("Ano"), QStringLiteral("Fechamento do mês"));
        QFAIL("renamed onto another filter");
    } catch (const rtl::Exception& e) {
        QCOMPARE(e.message(), QStringLiteral("Já há um filtro \"Fechamento do mês\"."));
    }
    // A refused rename must not have touched its source on the way.
    QCOMPARE(after.find(kScreen, QStringLiteral("Ano")), kDocument);
    // Renaming a filter that does not exist throws, while removing one only returns false, as the
    // next two lines show.
    QVERIFY_THROWS_EXCEPTION(
        rtl::Exception, after.rename(kScreen, QStringLiteral("Nenhum"), QStringLiteral("Outro")));

    QVERIFY(restartedStore(QStringLiteral("ANA")).remove(kScreen, QStringLiteral("Ano")));
    QVERIFY(!restartedStore(QStringLiteral("ANA")).remove(kScreen, QStringLiteral("Ano")));
    listed = restartedStore(QStringLiteral("ANA")).list(kScreen);
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed.at(0).name, QStringLiteral("Fechamento do mês"));
}

void tst_FilterStore::operatorsNeverSeeEachOther()
{
    const QByteArray joaos = R"({"report":"De João"})";
    restartedStore(QStringLiteral("ANA")).save(kScreen, QStringLiteral("Mensal"), kDocument);
    const SavedFilterStore joao = restartedStore(QStringLiteral("JOAO"));
    QVERIFY(joao.list(kScreen).isEmpty());
    QVERIFY(!joao.find(kScreen, QStringLiteral("Mensal")));
    // ANA is the only one with a "Mensal" so far. A remove or rename that forgot the operator in
    // its condition would hit her row.
    QVERIFY(!joao.remove(kScreen, QStringLiteral("Mensal")));
    QVERIFY_THROWS_EXCEPTION(rtl::Exception,
                             joao.rename(kScreen, QStringLiteral("Mensal"), QStringLiteral("Meu")));
    joao.save(kScreen, QStringLiteral("Mensal"), joaos);
    joao.setOpensWithLast(kScreen, true);

    // Read after JOAO has saved under the same screen and name: his save must add a row of his
    // own, not replace hers.
    const SavedFilterStore ana = restartedStore(QStringLiteral("ANA"));
    QCOMPARE(ana.find(kScreen, QStringLiteral("Mensal")), kDocument);
    QCOMPARE(ana.list(kScreen).size(), 1);
    QVERIFY(!ana.opensWithLast(kScreen));
    QCOMPARE(restartedStore(QStringLiteral("JOAO")).find(kScreen, QStringLiteral("Mensal")), joaos);
    // Another screen's filters are not this one's.
    QVERIFY(ana.list(QStringLiteral("OutraTela")).isEmpty());
}

void tst_FilterStore::namesTheDatabaseCanHold_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("refusal"); // a part of the message; empty: kept exactly

    // The dash and the euro sign are in Windows-1252 but not in Latin-1, so a store limited to
    // Latin-1 would fail this row.
    QTest::newRow("accents and signs of Windows-1252")
        << QStringLiteral("Ação — março/2027 «€»") << QString();
    // Sixty characters here are 120 bytes in UTF-8, so a limit counted in bytes would wrongly
    // refuse the name.
    QTest::newRow("sixty characters") << QString(60, u'ç') << QString();
    QTest::newRow("outside Windows-1252")
        << QStringLiteral("Relatório 📊 Łódź") << QStringLiteral("Windows-1252");
    // One character past the limit that the sixty-character row just meets.
    QTest::newRow("too long") << QString(61, u'a') << QStringLiteral("até 60 caracteres");
    QTest::newRow("blank") << QStringLiteral("   ") << QStringLiteral("Dê um nome");
}

void tst_FilterStore::namesTheDatabaseCanHold()
{
    QFETCH(QString, name);
    QFETCH(QString, refusal);
    const SavedFilterStore store = restartedStore(QStringLiteral("ANA"));
    if (refusal.isEmpty()) {
        store.save(kScreen, name, kDocument);
        const QList<SavedFilterStore::Filter> listed =
            restartedStore(QStringLiteral("ANA")).list(kScreen);
        // Exactly one, because init has emptied the table before this row of data.
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.at(0).name, name);
        return;
    }
    try {
        store.save(kScreen, name, kDocument);
        QFAIL("the name was taken");
    } catch (const rtl::Exception& e) {
        QVERIFY2(e.message().contains(refusal), qPrintable(e.message()));
    }
    // The refusal comes with nothing written, not even a shortened or altered name.
    QVERIFY(store.list(kScreen).isEmpty());
}

void tst_FilterStore::keepsTheLastFilterAndTheChoiceToOpenWithIt()
{
    const QByteArray later = R"({"report":"Depois"})";
    QVERIFY(!restartedStore(QStringLiteral("ANA")).last(kScreen));
    QVERIFY(!restartedStore(QStringLiteral("ANA")).opensWithLast(kScreen));

    restartedStore(QStringLiteral("ANA")).setOpensWithLast(kScreen, true);
    // The choice can be stored before there is any last filter, and must not pass for one.
    QVERIFY(!restartedStore(QStringLiteral("ANA")).last(kScreen));
    restartedStore(QStringLiteral("ANA")).saveLast(kScreen, kDocument);
    restartedStore(QStringLiteral("ANA")).saveLast(kScreen, later);
    const SavedFilterStore store = restartedStore(QStringLiteral("ANA"));
    // The second saveLast replaces the first, and the choice made before both of them survives.
    QCOMPARE(store.last(kScreen), later);
    QVERIFY(store.opensWithLast(kScreen));
    // The last filter is no named one.
    QVERIFY(store.list(kScreen).isEmpty());

    store.setOpensWithLast(kScreen, false);
    QVERIFY(!restartedStore(QStringLiteral("ANA")).opensWithLast(kScreen));
    // Switching the choice off leaves the last filter in place, so switching it on again has
    // something to open.
    QCOMPARE(restartedStore(QStringLiteral("ANA")).last(kScreen), later);

    // A last filter kept before any choice was made opens nothing by itself.
    restartedStore(QStringLiteral("JOAO")).saveLast(kScreen, kDocument);
    QCOMPARE(restartedStore(QStringLiteral("JOAO")).last(kScreen), kDocument);
    QVERIFY(!restartedStore(QStringLiteral("JOAO")).opensWithLast(kScreen));
}

void tst_FilterStore::tableMadeWhenAnOlderDatabaseLacksIt()
{
    if (!sqlite_)
        QSKIP("made once on SQLite; the servers' schemas hold the table");
    // A file of its own: dropping the table from the shared one would make the DELETE in cleanup
    // fail.
    testsupport::SqliteTestDatabase older;
    QVERIFY2(older.isValid(), qPrintable(older.errorString()));
    QSqlQuery drop(older.database());
    QVERIFY(drop.exec(QStringLiteral("DROP TABLE FILTRO_OPERADOR")));

    // Read-only, it cannot be made: the operator reads what to run.
    {
        // The handle lives in this inner block so that it is gone before removeDatabase, which
        // warns of a connection still in use.
        QSqlDatabase readOnly =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("read-only"));
        readOnly.setDatabaseName(older.filePath());
        // Connection options count only when set before open().
        readOnly.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QVERIFY(readOnly.open());
        try {
            SavedFilterStore(readOnly.connectionName(), QStringLiteral("ANA")).list(kScreen);
            QFAIL("a read-only database lacking the table listed filters");
        } catch (const rtl::Exception& e) {
            QVERIFY2(e.message().contains(QStringLiteral("CREATE TABLE FILTRO_OPERADOR de "
                                                         "db/sqlite/schema.sql")),
                     qPrintable(e.message()));
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("read-only"));

    const SavedFilterStore store(older.connectionName(), QStringLiteral("ANA"));
    // The same file through a writable connection: this first call makes the table, then finds it
    // empty.
    QVERIFY(store.list(kScreen).isEmpty());
    store.save(kScreen, QStringLiteral("Mensal"), kDocument);
    QCOMPARE(store.find(kScreen, QStringLiteral("Mensal")), kDocument);
    // As the schema's: the length checks hold.
    QSqlQuery tooLong(older.database());
    // Plain SQL goes past the store's own check of the name, so only the table can refuse the 61
    // characters. SQLite does not enforce a declared column length, which is why the table needs a
    // check for it.
    QVERIFY(!tooLong.exec(QStringLiteral("INSERT INTO FILTRO_OPERADOR (CDOPERADOR, NMTELA, "
                                         "TPFILTRO, NMFILTRO, DSFILTRO) VALUES ('ANA', 'T', 'N', "
                                         "'%1', '{}')")
                              .arg(QString(61, u'x'))));
}

// No widgets are used, so a QCoreApplication is enough, and the test needs no display.
QTEST_GUILESS_MAIN(tst_FilterStore)
#include "tst_filterstore.moc"
