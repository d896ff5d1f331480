/*
 * Runs the shared data module against a real SQLite file and checks what the functions of Dbgeral
 * read through it. Those functions take no module argument: they work on the one TdtmDBGeral alive
 * at the time. A case that needs a module therefore makes it as a local, so that it is gone before
 * the next case begins. The database in sqlite_ is shared by the cases and gets its extra rows
 * once, in initTestCase().
 */
#include "SqliteTestDatabase.h"

#include "db/EDatabaseError.h"
#include "gul/Dbgeral.h"
#include "vcl/Components.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using rtl::AnsiString;

// The shared data module on a real SQLite file, connected from the settings as the application
// connects it.
class tst_Dbgeral : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void listaEmpresaOper_data();
    void listaEmpresaOper();
    void theDataModuleIsAGlobalRootWhileItLives();
    void onlyOneDataModuleLives();
    void aMissingSqliteFileIsRefusedAndNotMade();
    void withoutADataModuleThereIsNoList();
    void withoutAConnectionThereIsNoList();

private:
    testsupport::SqliteTestDatabase sqlite_;
};

void tst_Dbgeral::initTestCase()
{
    QVERIFY2(sqlite_.isValid(), qPrintable(sqlite_.errorString()));
    // LUKAS may see 01, a company coded "?4" and one coded "名4", which the host's text would
    // turn into "?4".
    for (const char* statement :
         {"INSERT INTO EMPRESA VALUES ('名4', 'Nome'), ('?4', 'Interrogação')",
          "INSERT INTO OPERADOR (CDOPERADOR, NMOPERADOR) VALUES ('LUKAS', 'Lukas')",
          "INSERT INTO OPERADOR_EMPRESA VALUES ('LUKAS', '01'), ('LUKAS', '名4'), ('LUKAS', '?4')"})
        QVERIFY2(QSqlQuery(sqlite_.database()).exec(QString::fromUtf8(statement)), statement);
}

void tst_Dbgeral::listaEmpresaOper_data()
{
    QTest::addColumn<QByteArray>("operador");
    QTest::addColumn<QByteArray>("lista");

    // Each code in the list stands between its own two underscores, so 02 and 04 give _02__04_.
    QTest::newRow("all five, in code order")
        << QByteArray("ANA") << QByteArray("_01__02__03__04__05_");
    QTest::newRow("two") << QByteArray("JOAO") << QByteArray("_02__04_");
    // LUKAS has three companies but only two come back. Had 名4 been turned into ?4, the list would
    // hold _?4_ twice.
    QTest::newRow("a code the text cannot hold is left out, not changed")
        << QByteArray("LUKAS") << QByteArray("_01__?4_");
    QTest::newRow("unknown operator") << QByteArray("PEDRO") << QByteArray();
    QTest::newRow("nobody signed in") << QByteArray() << QByteArray();
    QTest::newRow("code in another case") << QByteArray("ana") << QByteArray();
    // Joined into the SQL as text, this would make the condition true for every row; as a value it
    // matches no operator.
    QTest::newRow("quote stays data") << QByteArray("ANA' OR '1'='1") << QByteArray();
}

void tst_Dbgeral::listaEmpresaOper()
{
    QFETCH(QByteArray, operador);
    QFETCH(QByteArray, lista);
    gul::TdtmDBGeral module;
    module.Connect({gul::SqlDialect::Sqlite, sqlite_.filePath(), {}, -1, {}}, QString());
    QVERIFY(module.adcGeral()->Connected());
    QVERIFY(!module.dtbGeral()->Connected());

    // Starts with other text so that the rows expecting an empty list also prove that the old
    // content is replaced.
    AnsiString list("stale");
    Dbgeral::ListaEmpresaOper(AnsiString(operador.toStdString()), list);
    QCOMPARE(list, AnsiString(lista.toStdString()));
}

void tst_Dbgeral::theDataModuleIsAGlobalRootWhileItLives()
{
    {
        // The inner block ends the module's life before the two null checks below it.
        gul::TdtmDBGeral module;
        QCOMPARE(Dbgeral::dtmDBGeral(), &module);
        QCOMPARE(vcl::FindGlobalComponent("dtmDBGeral.adcGeral"), module.adcGeral());
        QCOMPARE(vcl::FindGlobalComponent("dtmDBGeral.dtbGeral"), module.dtbGeral());
        QCOMPARE(vcl::FindGlobalComponent("dtmDBGeral.ibtGeral"), module.ibtGeral());
        QCOMPARE(module.ibtGeral()->DefaultDatabase(), module.dtbGeral());
    }
    QCOMPARE(Dbgeral::dtmDBGeral(), nullptr);
    QCOMPARE(vcl::FindGlobalRoot("dtmDBGeral"), nullptr);
}

void tst_Dbgeral::onlyOneDataModuleLives()
{
    gul::TdtmDBGeral module;
    // The refused second module must not disturb the first one's registration, which the next line
    // checks.
    QVERIFY_THROWS_EXCEPTION(rtl::Exception, gul::TdtmDBGeral());
    QCOMPARE(Dbgeral::dtmDBGeral(), &module);
}

void tst_Dbgeral::aMissingSqliteFileIsRefusedAndNotMade()
{
    QTemporaryDir folder;
    const QString missing = folder.filePath("ksv.db");
    gul::TdtmDBGeral module;
    try {
        module.Connect({gul::SqlDialect::Sqlite, missing, {}, -1, {}}, QString());
        QFAIL("connected to a file that is not there");
    } catch (const db::EDatabaseError& failure) {
        QVERIFY2(failure.message().contains(missing), qPrintable(failure.message()));
    }
    // SQLite by default creates a missing file when it opens one, so a plain open would leave an
    // empty database here.
    QVERIFY(!QFileInfo::exists(missing));
    QVERIFY(!module.adcGeral()->Connected());
}

void tst_Dbgeral::withoutADataModuleThereIsNoList()
{
    // The list is filled beforehand to show that a call that throws leaves the caller's text as it
    // was.
    AnsiString list("_01_");
    QVERIFY_THROWS_EXCEPTION(rtl::Exception, Dbgeral::ListaEmpresaOper(AnsiString("ANA"), list));
    QCOMPARE(list, AnsiString("_01_"));
}

void tst_Dbgeral::withoutAConnectionThereIsNoList()
{
    gul::TdtmDBGeral module;
    module.Connect({gul::SqlDialect::Sqlite, sqlite_.filePath(), {}, -1, {}}, QString());
    // The module still lives but is disconnected, so the failure is an EDatabaseError, a narrower
    // expectation than in the case without a module.
    module.Disconnect();
    AnsiString list("_01_");
    QVERIFY_THROWS_EXCEPTION(db::EDatabaseError,
                             Dbgeral::ListaEmpresaOper(AnsiString("ANA"), list));
    QCOMPARE(list, AnsiString("_01_"));
}

QTEST_GUILESS_MAIN(tst_Dbgeral)
#include "tst_dbgeral.moc"
