/*
 * Runs the data module and the company query against a live Firebird server. One module serves the
 * whole run: initTestCase() attaches its dtbGeral to a connection the fixture opened, and cases
 * reach the server through it, directly or by way of Dbgeral. The cases that call Connect()
 * replace that attachment, so they attach the fixture's connection again for whatever runs next.
 * Data changed by a case is rolled back, because later cases expect the fixture's own rows.
 */
#include "CompanyQueryTexts.h"
#include "FirebirdTestServer.h"

#include "db/EDatabaseError.h"
#include "db/TField.h"
#include "gul/Dbgeral.h"
#include "gul/TADOIBQuery.h"
#include "rtl/Exception.h"

#include <QScopeGuard>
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
    void theDataModuleConnectsFromTheSettings();
    void aFailedConnectionIsToldInPortuguese_data();
    void aFailedConnectionIsToldInPortuguese();

private:
    testsupport::FirebirdTestServer server_;
    std::unique_ptr<gul::TdtmDBGeral> module_;
    // Name of the fixture's connection in Qt's registry. It is the key for attaching again and for
    // reading the password back.
    QString connectionName_;
};

void tst_GulFirebird::initTestCase()
{
    QVERIFY2(server_.isValid(), qPrintable(server_.errorString()));
    const QSqlDatabase connection = server_.open();
    QVERIFY2(connection.isOpen(), qPrintable(connection.lastError().text()));
    // The module is made only after the server has answered, so a failure above leaves nothing to
    // take down.
    module_ = std::make_unique<gul::TdtmDBGeral>();
    connectionName_ = connection.connectionName();
    module_->dtbGeral()->Attach(connectionName_);
    QVERIFY(module_->dtbGeral()->Connected());
}

void tst_GulFirebird::cleanupTestCase()
{
    // Destroys the module while server_ and its connection still exist, rather than leaving it to
    // the order of the members.
    module_.reset();
}

void tst_GulFirebird::companyQueryRunsTheInterBaseText_data()
{
    QTest::addColumn<QString>("codeList");
    QTest::addColumn<QStringList>("codes");

    QTest::newRow("two of five") << "_01__03_" << QStringList{"01", "03"};
    QTest::newRow("empty list") << "" << QStringList{};
    // The code 05 is still found between its underscores, while the text after it must act neither
    // as SQL nor as another code.
    QTest::newRow("quote and statement stay data")
        << "_05_'; DELETE FROM EMPRESA; --" << QStringList{"05"};
}

void tst_GulFirebird::companyQueryRunsTheInterBaseText()
{
    QFETCH(QString, codeList);
    QFETCH(QStringList, codes);
    gul::TADOIBQuery query;
    // The query gets both connections and a text for each dialect. Only dtbGeral is connected
    // here, so the InterBase dialect must be the one reported.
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

    // Counts through the same connection the query used, so a deletion made there would show even
    // if it were not committed.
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
    // Reuses the filled list: the second answer must replace JOAO's codes, not follow them.
    Dbgeral::ListaEmpresaOper(AnsiString("ANA"), list);
    QCOMPARE(list, AnsiString("_01__02__03__04__05_"));
}

void tst_GulFirebird::readsSeeTheOpenTransactionUntilItIsRolledBack()
{
    // The insert and the list share dtbGeral's connection, so the list sees the row before any
    // commit. JOAO goes from _02__04_ to _01__02__04_ and back after the rollback.
    gul::TIBTransaction& transaction = *module_->ibtGeral();
    transaction.StartTransaction();
    QVERIFY(transaction.InTransaction());
    {
        // The block destroys the insert statement before the transaction it ran in is rolled back.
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

void tst_GulFirebird::theDataModuleConnectsFromTheSettings()
{
    // The argument false asks for the registered connection without opening it; only its stored
    // password is wanted.
    const QString password = QSqlDatabase::database(connectionName_, false).password();
    const gul::DatabaseSettings settings{gul::SqlDialect::InterBase, server_.databasePath(),
                                         server_.hostName(), server_.port(), server_.userName()};
    module_->Connect(settings, password);
    QVERIFY(module_->dtbGeral()->Connected());
    // A different name shows that Connect() made a connection of its own instead of keeping the
    // attached one.
    QVERIFY(module_->dtbGeral()->ConnectionName() != connectionName_);
    QVERIFY(!module_->adcGeral()->Connected());
    AnsiString list;
    Dbgeral::ListaEmpresaOper(AnsiString::fromUtf8("JOAO"), list);
    QCOMPARE(list, AnsiString("_02__04_"));

    // The name is kept now because it is needed after Disconnect(), to check that the connection
    // has left Qt's registry.
    const QString own = module_->dtbGeral()->ConnectionName();
    module_->Disconnect();
    QVERIFY(!module_->dtbGeral()->Connected());
    QVERIFY2(!QSqlDatabase::contains(own), "the connection it opened goes with it");

    // One added letter makes the password wrong. The failed attempt must leave dtbGeral
    // disconnected, and the Attach() below gives the module back to the other cases.
    QVERIFY_THROWS_EXCEPTION(db::EDatabaseError, module_->Connect(settings, password + "x"));
    QVERIFY(!module_->dtbGeral()->Connected());
    module_->dtbGeral()->Attach(connectionName_);
}

// What the Firebird client commonly answers when it cannot connect, a Portuguese sentence first
// and the client's own words after it.
void tst_GulFirebird::aFailedConnectionIsToldInPortuguese_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("rightPassword");
    QTest::addColumn<QString>("reason");

    // The columns are the settings to connect with and the sentence expected. Each row spoils one
    // of them and keeps the rest valid, so that the reason can only come from that one.
    QTest::newRow("wrong password")
        << server_.databasePath() << server_.hostName() << server_.port() << false
        << "o servidor recusou o usuário ou a senha.";
    QTest::newRow("no server on that port")
        << server_.databasePath() << server_.hostName() << 1 << true
        << "nenhum servidor respondeu no endereço e na porta indicados.";
    // Names under .invalid are reserved never to resolve, so the lookup fails on any network.
    QTest::newRow("no such host") << server_.databasePath() << "ksv-nao-existe.invalid"
                                  << server_.port() << true
                                  << "o nome do servidor não foi encontrado.";
    QTest::newRow("no such database file")
        << server_.databasePath() + QStringLiteral(".nao-existe") << server_.hostName()
        << server_.port() << true
        << "o servidor não encontrou ou não pôde abrir o arquivo do banco de dados.";
}

void tst_GulFirebird::aFailedConnectionIsToldInPortuguese()
{
    QFETCH(QString, database);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(bool, rightPassword);
    QFETCH(QString, reason);
    const QString password = QSqlDatabase::database(connectionName_, false).password();
    // Time enough for a name server that is slow to say it knows no such host.
    const gul::DatabaseSettings settings{gul::SqlDialect::InterBase, database, host, port,
                                         server_.userName(),         60};
    // The module of the test, which connects again to the fixture after.
    const auto attachAgain = qScopeGuard([this] { module_->dtbGeral()->Attach(connectionName_); });
    try {
        module_->Connect(settings, rightPassword ? password : password + QStringLiteral("x"));
        QFAIL("connected");
    } catch (const rtl::Exception& failure) {
        const QString message = failure.message();
        // The reason must stand between a colon and an opening parenthesis, which pins it as a
        // whole sentence ahead of the client's own words.
        QVERIFY2(message.contains(QStringLiteral(": %1 (").arg(reason)), qPrintable(message));
        // Covers the wrong password too: it is the right one with an x added, so a message showing
        // it would also contain the right one.
        QVERIFY2(!message.contains(password), "the message shows the password");
    }
    // The guard attaches again only when the function returns, so this still sees the state the
    // failed connection left.
    QVERIFY(!module_->dtbGeral()->Connected());
}

QTEST_GUILESS_MAIN(tst_GulFirebird)
#include "tst_gul_firebird.moc"
