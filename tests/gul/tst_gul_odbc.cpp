// The data module's ADO connection to the PostgreSQL server of the `odbc` fixture, as the host
// connects for kind=odbc: by the run's data source or by a full connection string, the server
// telling the dialect; and what the user reads when it cannot connect.
#include "CompanyQueryTexts.h"
#include "PostgresTestServer.h"

#include "db/EDatabaseError.h"
#include "db/TField.h"
#include "gul/TADOIBQuery.h"
#include "gul/TdtmDBGeral.h"

#include <QTest>

using gul::DatabaseSettings;
using gul::SqlDialect;

// Each connecting case makes its own TdtmDBGeral, so no connection state passes from one to the
// next; only the server fixture is shared. Failing rows change the source or the password and read
// the result from the exception's message.
class tst_GulOdbc : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(server_.isValid(), qPrintable(server_.errorString())); }

    void connectsAndTheServerTellsTheDialect_data();
    void connectsAndTheServerTellsTheDialect();
    void aFailedConnectionIsToldInPortuguese_data();
    void aFailedConnectionIsToldInPortuguese();
    void aPasswordInTheConnectionStringIsNotShown();

private:
    // Puts the source in the database setting, whether it is a data source name or a whole
    // connection string. Host and port keep their defaults, because the source carries them.
    DatabaseSettings odbc(const QString& source) const
    {
        DatabaseSettings settings;
        settings.dialect = SqlDialect::Generic;
        settings.database = source;
        settings.userName = server_.userName();
        return settings;
    }

    testsupport::PostgresTestServer server_;
};

void tst_GulOdbc::connectsAndTheServerTellsTheDialect_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("data source name") << server_.dataSourceName();
    QTest::newRow("connection string") << server_.connectionString();
}

void tst_GulOdbc::connectsAndTheServerTellsTheDialect()
{
    QFETCH(QString, source);
    gul::TdtmDBGeral data;
    data.Connect(odbc(source), server_.password());
    // The settings asked for Generic, so PostgreSql can only have been learned from the server
    // once connected.
    QCOMPARE(data.adcGeral()->Dialect(), SqlDialect::PostgreSql);

    gul::TADOIBQuery query;
    query.SetADOConnection(data.adcGeral());
    query.SetDataBase(data.dtbGeral());
    // None of the three texts is set for PostgreSQL in particular, yet the query must run there
    // and return both companies in code order.
    query.SetSQL(companyquery::general());
    query.SetSQL_IB(companyquery::interBase());
    query.SetSQL_MSSQL(companyquery::msSql());
    query.ParamByName("P_CDEMPRESA").SetAsString(rtl::AnsiString("_02__04_"));
    query.Open();
    QStringList codes;
    for (db::TDataSet* rows = query.Query(); !rows->Eof(); rows->Next())
        codes << rows->FieldByName("CDEMPRESA")->AsString().toUnicode();
    QCOMPARE(codes, (QStringList{"02", "04"}));
}

void tst_GulOdbc::aFailedConnectionIsToldInPortuguese_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("reason");

    const QString wrong = QStringLiteral("senha-errada-ksv");
    QTest::newRow("wrong password")
        << server_.dataSourceName() << wrong << "o servidor recusou o usuário ou a senha.";
    // Without any KEY=value part this is taken as a data source name, one that is not defined.
    QTest::newRow("no such data source")
        << "ksv-nao-existe" << server_.password()
        << "a fonte de dados ODBC não está definida (odbc.ini) ou não indica o seu driver.";
    // The driver is given by a path that does not exist, so the attempt ends before any server is
    // contacted.
    QTest::newRow("no such driver")
        << "DRIVER={/usr/lib/ksv-nao-existe/psqlodbcw.so};SERVER=127.0.0.1" << server_.password()
        << "o driver ODBC da fonte de dados não foi encontrado ou não pôde ser carregado "
           "(odbcinst.ini).";
    // Only the port differs from the working connection string, so the refusal comes from the port
    // alone.
    QTest::newRow("no server on that port")
        << server_.connectionString().replace(QStringLiteral("PORT=%1").arg(server_.port()),
                                              QStringLiteral("PORT=1"))
        << server_.password()
        << "nenhum servidor respondeu no endereço e na porta da fonte de dados.";
}

void tst_GulOdbc::aFailedConnectionIsToldInPortuguese()
{
    QFETCH(QString, source);
    QFETCH(QString, password);
    QFETCH(QString, reason);
    gul::TdtmDBGeral data;
    try {
        data.Connect(odbc(source), password);
        QFAIL("connected");
    } catch (const db::EDatabaseError& failure) {
        const QString message = failure.message();
        // Both values go into one arg() call, which fills them in a single pass: a per cent sign
        // and digit inside the source would not be taken for a placeholder. The message repeats
        // the source in full, then the reason.
        QVERIFY2(message.startsWith(
                     QStringLiteral("Não foi possível conectar ao banco de dados %1: %2 (")
                         .arg(source, reason)),
                 qPrintable(message));
        QVERIFY2(!message.contains(password), "the message shows the password");
    }
    QVERIFY(!data.adcGeral()->Connected());
}

// A settings file may hold a whole connection string, password and all.
void tst_GulOdbc::aPasswordInTheConnectionStringIsNotShown()
{
    // In a connection string a value in braces may hold semicolons, and a doubled closing brace
    // stands for one. Masking that stopped at the first semicolon or the first closing brace would
    // leave part of the password behind. The port is spoiled to force the failure, and the UID
    // after the password marks where masking must end.
    const QString source =
        server_.connectionString().replace(QStringLiteral("PORT=%1").arg(server_.port()),
                                           QStringLiteral("PORT=1")) +
        QStringLiteral(";PWD={zq7;w}}v};UID=") + server_.userName();
    gul::TdtmDBGeral data;
    try {
        // No separate password is passed: the one inside the source is the one under test.
        data.Connect(odbc(source), QString());
        QFAIL("connected");
    } catch (const db::EDatabaseError& failure) {
        // The text on both sides of the mask is checked, so the whole braced value must be gone
        // and the setting after it kept.
        QVERIFY2(failure.message().contains(QStringLiteral(";PWD=***;UID=")),
                 qPrintable(failure.message()));
        QVERIFY2(!failure.message().contains(QStringLiteral("zq7")), qPrintable(failure.message()));
    }
}

QTEST_MAIN(tst_GulOdbc)
#include "tst_gul_odbc.moc"
