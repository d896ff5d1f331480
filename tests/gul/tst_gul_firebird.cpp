#include "CompanyQueryTexts.h"
#include "FirebirdTestServer.h"

#include "db/TField.h"
#include "gul/Dbgeral.h"
#include "gul/TADOIBQuery.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using rtl::AnsiString;

// The Firebird route on the server of the test fixture: the data module's dtbGeral on a
// connection to the test database.
class tst_GulFirebird : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void companyQueryRunsTheInterBaseText_data();
    void companyQueryRunsTheInterBaseText();
    void listaEmpresaOperReadsTheServer();
    void readsSeeTheOpenTransactionUntilItIsRolledBack();

private:
    testsupport::FirebirdTestServer server_;
    std::unique_ptr<gul::TdtmDBGeral> module_;
};

void tst_GulFirebird::initTestCase()
{
    QVERIFY2(server_.isValid(), qPrintable(server_.errorString()));
    const QSqlDatabase connection = server_.open();
    QVERIFY2(connection.isOpen(), qPrintable(connection.lastError().text()));
    module_ = std::make_unique<gul::TdtmDBGeral>();
    module_->dtbGeral()->Attach(connection.connectionName());
    QVERIFY(module_->dtbGeral()->Connected());
}

void tst_GulFirebird::cleanupTestCase()
{
    module_.reset();
}

void tst_GulFirebird::companyQueryRunsTheInterBaseText_data()
{
    QTest::addColumn<QString>("codeList");
    QTest::addColumn<QStringList>("codes");

    QTest::newRow("two of five") << "_01__03_" << QStringList{"01", "03"};
    QTest::newRow("empty list") << "" << QStringList{};
    QTest::newRow("quote and statement stay data")
        << "_05_'; DELETE FROM EMPRESA; --" << QStringList{"05"};
}

void tst_GulFirebird::companyQueryRunsTheInterBaseText()
{
    QFETCH(QString, codeList);
    QFETCH(QStringList, codes);
    gul::TADOIBQuery query;
    query.SetADOConnection(module_->adcGeral());
    query.SetDataBase(module_->dtbGeral());
    query.SetTransaction(module_->ibtGeral());
    query.SetSQL(companyquery::general());
    query.SetSQL_ORACLE(companyquery::oracle());
    query.SetSQL_MSSQL(companyquery::msSql());
    query.SetSQL_IB(companyquery::interBase());
    QCOMPARE(query.ConnectedDialect(), gul::SqlDialect::InterBase);

    query.ParamByName("P_CDEMPRESA").SetAsString(AnsiString::fromUnicode(codeList));
    query.Open();
    QStringList read;
    for (db::TDataSet* records = query.Query(); !records->Eof(); records->Next())
        read.append(records->FieldByName("CDEMPRESA")->AsString().toUnicode());
    QCOMPARE(read, codes);

    QSqlQuery count(QStringLiteral("SELECT COUNT(*) FROM EMPRESA"),
                    module_->dtbGeral()->Database());
    QVERIFY(count.next());
    QCOMPARE(count.value(0).toInt(), 5);
}

void tst_GulFirebird::listaEmpresaOperReadsTheServer()
{
    AnsiString list;
    Dbgeral::ListaEmpresaOper(AnsiString("JOAO"), list);
    QCOMPARE(list, AnsiString("_02__04_"));
    Dbgeral::ListaEmpresaOper(AnsiString("ANA"), list);
    QCOMPARE(list, AnsiString("_01__02__03__04__05_"));
}

void tst_GulFirebird::readsSeeTheOpenTransactionUntilItIsRolledBack()
{
    gul::TIBTransaction& transaction = *module_->ibtGeral();
    transaction.StartTransaction();
    QVERIFY(transaction.InTransaction());
    {
        QSqlQuery insert(module_->dtbGeral()->Database());
        QVERIFY2(insert.exec(QStringLiteral(
                     "INSERT INTO OPERADOR_EMPRESA (CDOPERADOR, CDEMPRESA) VALUES ('JOAO', '01')")),
                 qPrintable(insert.lastError().text()));
    }
    AnsiString list;
    Dbgeral::ListaEmpresaOper(AnsiString("JOAO"), list);
    QCOMPARE(list, AnsiString("_01__02__04_"));

    transaction.Rollback();
    QVERIFY(!transaction.InTransaction());
    Dbgeral::ListaEmpresaOper(AnsiString("JOAO"), list);
    QCOMPARE(list, AnsiString("_02__04_"));
}

QTEST_GUILESS_MAIN(tst_GulFirebird)
#include "tst_gul_firebird.moc"
