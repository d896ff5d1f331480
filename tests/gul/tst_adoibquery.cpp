/*
 * Runs TADOIBQuery on a SQLite file to show which of its texts it picks, how placeholders become
 * parameters and how values reach the statement. A test attaches a connection to the fixture's
 * connection name, hands it to the query, sets the texts, fills the parameters and opens; the rows
 * are then read through Query(). Parameters arise from the texts or from a declared list, so one
 * of these must be set before ParamByName can find a name. Connections are declared ahead of the
 * query that points to them, so the query is destroyed first. The database is shared by the tests,
 * which therefore must leave its five companies as they are.
 */
#include "CompanyQueryTexts.h"
#include "SqliteTestDatabase.h"

#include "db/EDatabaseError.h"
#include "db/TField.h"
#include "gul/TADOIBQuery.h"
#include "gul/TADOIBStringField.h"

#include <QSqlQuery>
#include <QTest>

using gul::SqlDialect;
using gul::TADOIBQuery;
using rtl::AnsiString;

// Lets a dialect travel as a QVariant, which the dialect column of the data table needs.
Q_DECLARE_METATYPE(gul::SqlDialect)

namespace {

// Starts from First, so the result does not depend on where the cursor stood, and leaves the
// cursor at the end. Row order is kept, so callers also check the order.
QStringList columnOf(db::TDataSet& records, const QString& fieldName)
{
    QStringList values;
    for (records.First(); !records.Eof(); records.Next())
        values.append(records.FieldByName(fieldName)->AsString().toUnicode());
    return values;
}

// Counts through a plain QSqlQuery, independent of the class under test. The -1 for a failed query
// cannot be mistaken for a table with no rows.
int companyCount(const QSqlDatabase& database)
{
    QSqlQuery count(QStringLiteral("SELECT COUNT(*) FROM EMPRESA"), database);
    return count.next() ? count.value(0).toInt() : -1;
}

} // namespace

// The dialect-choosing query on real SQLite files. A SQLite connection can be announced as any
// dialect, so each text's choice is proved by running it, with no SQL Server or Oracle at hand.
class tst_ADOIBQuery : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void companyQueryBindsTheCodeList_data();
    void companyQueryBindsTheCodeList();
    void eachOpenReadsWithTheParameterOfThatMoment();
    void theConnectedDialectPicksTheText_data();
    void theConnectedDialectPicksTheText();
    void theAdoConnectionWinsWhenBothAreConnected();
    void withoutAConnectedConnectionOpenFails();
    void placeholdersOfEveryTextBecomeParameters();
    void withoutParamCheckOnlyDeclaredParametersBind();
    void stringFieldsReadTheirColumns();

private:
    testsupport::SqliteTestDatabase sqlite_;
};

// When initTestCase fails, QtTest skips the test functions, so none of them runs on a database
// that could not be set up.
void tst_ADOIBQuery::initTestCase()
{
    QVERIFY2(sqlite_.isValid(), qPrintable(sqlite_.errorString()));
}

// A code list wraps each code in its own underscores, so "_01__03_" holds 01 and 03. The two last
// rows carry SQL inside the value: the first still finds 01 through its "_01_" part, the second
// finds nothing, because the condition is compared as text instead of being run.
void tst_ADOIBQuery::companyQueryBindsTheCodeList_data()
{
    QTest::addColumn<QString>("codeList");
    QTest::addColumn<QStringList>("codes");

    QTest::newRow("two of five") << "_01__03_" << QStringList{"01", "03"};
    QTest::newRow("order of the list does not matter") << "_05__02_" << QStringList{"05", "02"};
    QTest::newRow("one") << "_04_" << QStringList{"04"};
    QTest::newRow("empty list") << "" << QStringList{};
    QTest::newRow("no company's code") << "_99_" << QStringList{};
    QTest::newRow("quote and statement stay data")
        << "_01_'; DELETE FROM EMPRESA; --" << QStringList{"01"};
    QTest::newRow("always-true condition stays data") << "x' OR 'a'='a" << QStringList{};
}

void tst_ADOIBQuery::companyQueryBindsTheCodeList()
{
    QFETCH(QString, codeList);
    QFETCH(QStringList, codes);
    gul::TADOConnection connection;
    connection.Attach(sqlite_.connectionName(), SqlDialect::Sqlite);
    TADOIBQuery query;
    query.SetADOConnection(&connection);
    query.SetSQL(companyquery::general());
    query.SetSQL_ORACLE(companyquery::oracle());
    query.SetSQL_MSSQL(companyquery::msSql());
    query.SetSQL_IB(companyquery::interBase());

    // The parameter is already there because setting the texts created it from their placeholder;
    // it needs a value before Open.
    query.ParamByName("P_CDEMPRESA").SetAsString(AnsiString::fromUnicode(codeList));
    query.Open();

    QStringList expected = codes;
    // Rows are expected by ascending code, whatever the order of the list: "_05__02_" gives 05, 02
    // in the table and 02, 05 here.
    expected.sort();
    QCOMPARE(columnOf(*query.Query(), "CDEMPRESA"), expected);
    QCOMPARE(query.IsEmpty(), codes.isEmpty());
    // The row with the DELETE would bring this count to 0 if the value ever ran as a statement.
    QCOMPARE(companyCount(sqlite_.database()), 5);
}

void tst_ADOIBQuery::eachOpenReadsWithTheParameterOfThatMoment()
{
    gul::TADOConnection connection;
    connection.Attach(sqlite_.connectionName(), SqlDialect::Sqlite);
    TADOIBQuery query;
    query.SetADOConnection(&connection);
    query.SetSQL(companyquery::general());

    query.ParamByName("P_CDEMPRESA").SetAsString(AnsiString("_02_"));
    query.Open();
    QCOMPARE(columnOf(*query.Query(), "NMEMPRESA"),
             QStringList{QStringLiteral("Indústria Não-Ferrosos S/A")});

    // A closed query counts as empty even though its last run had a row. The text is not set
    // again: the new value alone must change the result of the next Open, from company 02 to 04
    // and 05.
    query.Close();
    QVERIFY(query.IsEmpty());
    query.ParamByName("P_CDEMPRESA").SetAsString(AnsiString("_04__05_"));
    query.Open();
    QCOMPARE(columnOf(*query.Query(), "CDEMPRESA"), (QStringList{"04", "05"}));
}

// Rows with throughDataBase attach the TIBDatabase, whose Attach takes no dialect; InterBase there
// is what the query must report by itself. Where withVariants is false only the general text is
// set, and the query must fall back to it.
void tst_ADOIBQuery::theConnectedDialectPicksTheText_data()
{
    QTest::addColumn<bool>("throughDataBase");
    QTest::addColumn<SqlDialect>("dialect");
    QTest::addColumn<bool>("withVariants");
    QTest::addColumn<QString>("ran");

    QTest::newRow("SQLite") << false << SqlDialect::Sqlite << true << "SQL";
    QTest::newRow("ODBC of no named dialect") << false << SqlDialect::Generic << true << "SQL";
    QTest::newRow("SQL Server") << false << SqlDialect::SqlServer << true << "SQL_MSSQL";
    QTest::newRow("Oracle") << false << SqlDialect::Oracle << true << "SQL_ORACLE";
    QTest::newRow("Firebird") << true << SqlDialect::InterBase << true << "SQL_IB";
    QTest::newRow("SQL Server without its text")
        << false << SqlDialect::SqlServer << false << "SQL";
    QTest::newRow("Oracle without its text") << false << SqlDialect::Oracle << false << "SQL";
    QTest::newRow("Firebird without its text") << true << SqlDialect::InterBase << false << "SQL";
}

void tst_ADOIBQuery::theConnectedDialectPicksTheText()
{
    QFETCH(bool, throughDataBase);
    QFETCH(SqlDialect, dialect);
    QFETCH(bool, withVariants);
    QFETCH(QString, ran);

    gul::TADOConnection connection;
    gul::TIBDatabase database;
    // Just one of the two is attached, yet both are handed to the query below, so it has to find
    // the connected one and not merely the one that is set.
    if (throughDataBase)
        database.Attach(sqlite_.connectionName());
    else
        connection.Attach(sqlite_.connectionName(), dialect);
    TADOIBQuery query;
    query.SetADOConnection(&connection);
    query.SetDataBase(&database);
    // Each text selects its own property name as a constant, so the row read back tells which text
    // ran. Announced as SqlServer, the query yields SQL_MSSQL with the variants and SQL without
    // them.
    query.SetSQL(companyquery::linesOf({"SELECT 'SQL' AS TEXTO"}));
    if (withVariants) {
        query.SetSQL_ORACLE(companyquery::linesOf({"SELECT 'SQL_ORACLE' AS TEXTO"}));
        query.SetSQL_MSSQL(companyquery::linesOf({"SELECT 'SQL_MSSQL' AS TEXTO"}));
        query.SetSQL_IB(companyquery::linesOf({"SELECT 'SQL_IB' AS TEXTO"}));
    }

    // Asked before Open, so the dialect must follow from the connection and not from an open
    // result.
    QCOMPARE(query.ConnectedDialect(), dialect);
    query.Open();
    QCOMPARE(columnOf(*query.Query(), "TEXTO"), QStringList{ran});
}

void tst_ADOIBQuery::theAdoConnectionWinsWhenBothAreConnected()
{
    gul::TADOConnection connection;
    // Both connections lead to the same SQLite file, so any of the three texts could run and only
    // the choice is tested.
    connection.Attach(sqlite_.connectionName(), SqlDialect::Oracle);
    gul::TIBDatabase database;
    database.Attach(sqlite_.connectionName());
    TADOIBQuery query;
    query.SetADOConnection(&connection);
    query.SetDataBase(&database);
    query.SetSQL(companyquery::linesOf({"SELECT 'SQL' AS TEXTO"}));
    query.SetSQL_ORACLE(companyquery::linesOf({"SELECT 'SQL_ORACLE' AS TEXTO"}));
    query.SetSQL_IB(companyquery::linesOf({"SELECT 'SQL_IB' AS TEXTO"}));
    query.Open();
    QCOMPARE(columnOf(*query.Query(), "TEXTO"), QStringList{"SQL_ORACLE"});
}

// Two cases: first no connection is set at all, then both are set but neither is connected.
// Attaching to an unknown name is accepted; the error comes from Open.
void tst_ADOIBQuery::withoutAConnectedConnectionOpenFails()
{
    gul::TADOConnection closed;
    closed.Attach(QStringLiteral("no such connection"), SqlDialect::SqlServer);
    gul::TIBDatabase neverOpened;
    TADOIBQuery query;
    // The name is set so that the second case can look for it in the message, which must tell
    // which query failed.
    query.setObjectName("qryEmpresa");
    query.SetSQL(companyquery::general());
    QVERIFY_THROWS_EXCEPTION(db::EDatabaseError, query.Open());

    query.SetADOConnection(&closed);
    query.SetDataBase(&neverOpened);
    try {
        query.Open();
        QFAIL("opened without a connection");
    } catch (const db::EDatabaseError& failure) {
        QVERIFY2(failure.message().contains("qryEmpresa"), qPrintable(failure.message()));
    }
    QVERIFY(!query.Active());
}

void tst_ADOIBQuery::placeholdersOfEveryTextBecomeParameters()
{
    TADOIBQuery query;
    query.SetSQL(companyquery::general());
    db::TParams declared;
    // Declares the type of a parameter the general text already created. The text set afterwards
    // must add P_SO_IB behind it without dropping P_CDEMPRESA or resetting its type, hence the
    // checks on order and data type.
    declared.CreateParam(db::ftString, AnsiString("P_CDEMPRESA"), db::ptUnknown);
    query.SetParams(declared);
    query.SetSQL_IB(companyquery::linesOf({"SELECT * FROM EMPRESA WHERE CDEMPRESA = :P_SO_IB"}));

    QCOMPARE(query.Params().Count(), 2);
    QCOMPARE(query.Params()[0].Name(), AnsiString("P_CDEMPRESA"));
    QCOMPARE(query.Params()[0].DataType(), db::ftString);
    QCOMPARE(query.Params()[1].Name(), AnsiString("P_SO_IB"));
    QVERIFY_THROWS_EXCEPTION(db::EDatabaseError, query.ParamByName("P_OUTRO"));

    // With ParamCheck off a new text neither adds P_NOVO nor removes the two parameters it no
    // longer mentions.
    query.setProperty("ParamCheck", false);
    query.SetSQL(companyquery::linesOf({"SELECT :P_NOVO"}));
    QCOMPARE(query.Params().Count(), 2);
}

void tst_ADOIBQuery::withoutParamCheckOnlyDeclaredParametersBind()
{
    gul::TADOConnection connection;
    connection.Attach(sqlite_.connectionName(), SqlDialect::Sqlite);
    TADOIBQuery query;
    query.SetADOConnection(&connection);
    // Must come before the text is set, since with the check on, the placeholder would become a
    // parameter by itself.
    query.setProperty("ParamCheck", false);
    query.SetSQL(companyquery::general());
    QCOMPARE(query.Params().Count(), 0);
    QVERIFY_THROWS_EXCEPTION(db::EDatabaseError, query.ParamByName("P_CDEMPRESA"));

    db::TParams declared;
    // Name, type, direction and value are all given here and travel with the list, so Open binds
    // them with no call to ParamByName.
    declared.CreateParam(db::ftString, AnsiString("P_CDEMPRESA"), db::ptInput)
        .SetAsString(AnsiString("_02__04_"));
    query.SetParams(declared);
    // Setting one more text must leave the declared list alone. On a SQLite connection the general
    // text still runs.
    query.SetSQL_IB(companyquery::interBase());
    QCOMPARE(query.Params().Count(), 1);
    query.Open();
    QCOMPARE(columnOf(*query.Query(), "CDEMPRESA"), (QStringList{"02", "04"}));
}

void tst_ADOIBQuery::stringFieldsReadTheirColumns()
{
    gul::TADOConnection connection;
    connection.Attach(sqlite_.connectionName(), SqlDialect::Sqlite);
    TADOIBQuery query;
    query.SetADOConnection(&connection);
    query.SetSQL(companyquery::general());
    // The fields are made and tied to the data set before it opens, as a form with designed fields
    // does, and read their columns once it is open.
    gul::TADOIBStringField code;
    code.SetFieldName(AnsiString("CDEMPRESA"));
    code.SetDisplayLabel(AnsiString::fromUtf8("Código"));
    code.SetSize(2);
    code.SetDataSet(query.Query());
    gul::TADOIBStringField name;
    name.SetFieldName(AnsiString("NMEMPRESA"));
    name.SetDataSet(query.Query());

    query.ParamByName("P_CDEMPRESA").SetAsString(AnsiString("_03_"));
    query.Open();
    QCOMPARE(code.DataType(), db::ftString);
    QCOMPARE(code.AsString(), AnsiString("03"));
    QCOMPARE(name.AsString().toUnicode(), QStringLiteral("Distribuidora Açaí do Pará"));
    // Compares pointers: the data set must use these two objects, in the order they were attached,
    // and add none of its own.
    QCOMPARE(query.Query()->Fields(), (QList<db::TField*>{&code, &name}));
}

QTEST_GUILESS_MAIN(tst_ADOIBQuery)
#include "tst_adoibquery.moc"
