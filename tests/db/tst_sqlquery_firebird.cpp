/*
 * Runs TSqlQuery against a live Firebird server, so that binding, type mapping, cursor movement
 * and error reporting are checked with the real driver. initTestCase opens the one connection and
 * keeps its name; the tests build their queries through newQuery, bind by parameter name, open,
 * and read fields by name. Queries belong to owner_, so one that a failed check leaves undeleted
 * goes with the test object.
 */
#include "FirebirdTestServer.h"

#include "db/EDatabaseError.h"
#include "db/TField.h"
#include "db/TSqlQuery.h"

#include <QSqlError>
#include <QTest>

#include <ctime>

using db::TField;
using db::TSqlQuery;
using rtl::AnsiString;
using rtl::AnsiStringList;

namespace {

AnsiStringList linesOf(std::initializer_list<const char*> lines)
{
    AnsiStringList list;
    for (const char* line : lines)
        list.append(AnsiString::fromUtf8(line));
    return list;
}

// Rewinds with First() and walks to Eof(), so it needs a query that can move back; on a
// forward-only one First() throws, as forwardOnlyStreams expects. The query is left at its end,
// and an empty result gives an empty list.
QStringList columnOf(TSqlQuery& query, const QString& fieldName)
{
    QStringList values;
    for (query.First(); !query.Eof(); query.Next())
        values.append(query.FieldByName(fieldName)->AsString().toUnicode());
    return values;
}

} // namespace

// The same queries through Qt's InterBase driver, on the Firebird server of the test fixture, in
// São Paulo's time zone (whose DST once skipped midnight).
class tst_SqlQueryFirebird : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void companyQueryOfInterBase_data();
    void companyQueryOfInterBase();
    void boundTextStaysData_data();
    void boundTextStaysData();
    void dateTimesBindAndFilterByDate();
    void forwardOnlyStreams();
    void driverErrorBecomesDatabaseError();

private:
    TSqlQuery* newQuery(const AnsiStringList& sql);

    // Members are destroyed in reverse order, so owner_ deletes any leftover queries before the
    // server goes. Keep server_ declared ahead of owner_.
    testsupport::FirebirdTestServer server_;
    QString connectionName_;
    QObject owner_;
};

void tst_SqlQueryFirebird::initTestCase()
{
    // Set before the connection opens and before any test converts a date; tzset() makes the C
    // library read the new zone.
    qputenv("TZ", "America/Sao_Paulo");
    tzset();
    QVERIFY2(server_.isValid(), qPrintable(server_.errorString()));
    const QSqlDatabase connection = server_.open();
    QVERIFY2(connection.isOpen(), qPrintable(connection.lastError().text()));
    // Qt keeps the connection itself in its registry under this name, so the name is enough for
    // later queries to find it.
    connectionName_ = connection.connectionName();
}

TSqlQuery* tst_SqlQueryFirebird::newQuery(const AnsiStringList& sql)
{
    auto* query = new TSqlQuery(&owner_);
    // The object name is part of what is tested: driverErrorBecomesDatabaseError expects it as the
    // prefix of the error message.
    query->setObjectName("qryTeste");
    query->SetConnectionName(connectionName_);
    query->SetSQL(sql);
    return query;
}

void tst_SqlQueryFirebird::companyQueryOfInterBase_data()
{
    QTest::addColumn<QString>("operatorCompanies");
    QTest::addColumn<QStringList>("names");

    // The filter lists 04 before 02, yet the names are expected as 02, 04: the order comes from
    // ORDER BY, not from the filter.
    QTest::newRow("two of five, in code order")
        << "_04__02_" << QStringList{"Indústria Não-Ferrosos S/A", "Serviços Técnicos Goiânia"};
    QTest::newRow("none known") << "_99_" << QStringList{};
}

void tst_SqlQueryFirebird::companyQueryOfInterBase()
{
    QFETCH(QString, operatorCompanies);
    QFETCH(QStringList, names);

    // The alias CDEMPRESA names the PARAM source, while the bare CDEMPRESA is the company's
    // column. For "_04__02_", INSTR finds "04" at position 2 and "02" at position 6, so both rows
    // pass; "01" gives 0 and is dropped.
    TSqlQuery* query = newQuery(
        linesOf({"SELECT", "   CDEMPRESA,", "   NMEMPRESA", "FROM", "   EMPRESA,",
                 "   PARAM(:P_CDEMPRESA) CDEMPRESA", "WHERE",
                 "  (INSTR(CDEMPRESA.PARAM, CDEMPRESA)<>0 )", "ORDER BY", "  CDEMPRESA", " "}));
    // Attached before Open(), so the query meets a field that already exists for NMEMPRESA and
    // none for CDEMPRESA.
    TField name(&owner_, db::ftString);
    name.SetFieldName(AnsiString("NMEMPRESA"));
    name.SetDisplayLabel(AnsiString("Nome"));
    name.SetDataSet(query);
    query->ParamByName("P_CDEMPRESA").SetAsString(AnsiString::fromUnicode(operatorCompanies));
    query->Open();

    QCOMPARE(query->IsEmpty(), names.isEmpty());
    QCOMPARE(columnOf(*query, "NMEMPRESA"), names);
    delete query;
}

void tst_SqlQueryFirebird::boundTextStaysData_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("statement after a quote") << "x'); DELETE FROM EMPRESA; --";
    QTest::newRow("always-true condition") << "' OR '1'='1";
    QTest::newRow("accents") << "Transportes São João";
    // Must arrive as an empty string: NULO has to stay 0, which it would not if the binding turned
    // empty text into NULL.
    QTest::newRow("empty text, not NULL") << "";
}

void tst_SqlQueryFirebird::boundTextStaysData()
{
    QFETCH(QString, text);

    // :TEXTO stands three times but is set once, so one value has to reach each occurrence. The
    // casts give the parameter a type where Firebird could not infer one, and RDB$DATABASE has a
    // single row, so the result is a single row too.
    TSqlQuery* query = newQuery(
        linesOf({"SELECT CAST(:TEXTO AS VARCHAR(100)) AS ECO,",
                 "  CASE WHEN CAST(:TEXTO AS VARCHAR(100)) IS NULL THEN 1 ELSE 0 END AS NULO,",
                 "  (SELECT COUNT(*) FROM EMPRESA WHERE NMEMPRESA = :TEXTO) AS IGUAIS,",
                 "  (SELECT COUNT(*) FROM EMPRESA) AS TODAS", "FROM RDB$DATABASE"}));
    query->ParamByName("TEXTO").SetAsString(AnsiString::fromUnicode(text));
    query->Open();

    QCOMPARE(query->FieldByName("ECO")->AsString().toUnicode(), text);
    QCOMPARE(query->FieldByName("NULO")->AsInteger(), 0);
    // Among these texts only the one with accents is the name of a company, which also proves that
    // its accents compare equal on the server.
    QCOMPARE(query->FieldByName("IGUAIS")->AsInteger(), text.startsWith("Transportes") ? 1 : 0);
    // All five companies still being there shows that the DELETE inside the first text was
    // compared as text and not executed.
    QCOMPARE(query->FieldByName("TODAS")->AsInteger(), 5);
    delete query;
}

void tst_SqlQueryFirebird::dateTimesBindAndFilterByDate()
{
    // The start of a due-date range on a day whose local midnight DST skipped must still include
    // that midnight.
    TSqlQuery* range = newQuery(
        linesOf({"SELECT COUNT(*) AS DENTRO FROM RDB$DATABASE",
                 "WHERE TIMESTAMP '2018-11-04 00:00:00' BETWEEN :DATVENIN AND :DATVENFIN"}));
    // Both ends are the same date without a time, so BETWEEN matches only if each is bound as
    // exactly 00:00:00. That day the local clock went from 00:00 to 01:00; a start shifted to
    // 01:00 would make the count 0.
    range->ParamByName("DATVENIN").SetAsDateTime(rtl::TDateTime::fromDate(QDate(2018, 11, 4)));
    range->ParamByName("DATVENFIN").SetAsDateTime(rtl::TDateTime::fromDate(QDate(2018, 11, 4)));
    range->Open();
    QCOMPARE(range->FieldByName("DENTRO")->AsInteger(), 1);

    // 00:30:15.250 lies inside the skipped hour. Built as UTC, because in local time QDateTime
    // could not hold it unchanged; the 250 ms check that fractions survive as well.
    const rtl::TDateTime moment =
        rtl::TDateTime::fromDateTime(QDateTime(QDate(2018, 11, 4), QTime(0, 30, 15, 250), Qt::UTC));
    TSqlQuery* echo = newQuery(linesOf({"SELECT CAST(:MOMENTO AS TIMESTAMP) AS MOMENTO,",
                                        "  CAST(:MOMENTO AS DATE) AS DIA FROM RDB$DATABASE"}));
    echo->ParamByName("MOMENTO").SetAsDateTime(moment);
    echo->Open();
    TField* stamp = echo->FieldByName("MOMENTO");
    TField* day = echo->FieldByName("DIA");
    // Both columns come from the same bound value, so the different field types can only stem from
    // the SQL types of the columns.
    QCOMPARE(stamp->DataType(), db::ftDateTime);
    QCOMPARE(day->DataType(), db::ftDate);
    QCOMPARE(stamp->AsDateTime().toDateTime(), moment.toDateTime());
    QCOMPARE(day->AsDateTime().toDate(), QDate(2018, 11, 4));
    delete range;
    delete echo;
}

void tst_SqlQueryFirebird::forwardOnlyStreams()
{
    // Firebird stops recursion at 1024 levels: 100 x 100 rows from a cross join.
    TSqlQuery* query =
        newQuery(linesOf({"WITH RECURSIVE N(I) AS (SELECT 0 FROM RDB$DATABASE UNION ALL",
                          "  SELECT I + 1 FROM N WHERE I < :ULTIMO)",
                          "SELECT A.I * 100 + B.I AS NR FROM N A CROSS JOIN N B ORDER BY 1"}));
    // The recursion adds rows while I < 99, so N holds 0 to 99 and A.I * 100 + B.I gives each
    // number from 0 to 9999 once; A = 12 and B = 34 make 1234. Sorted, a row's value equals its
    // position.
    query->ParamByName("ULTIMO").SetAsInteger(99);
    // Has to precede Open(), since Qt wants the cursor mode known before the statement is prepared
    // and run.
    query->setForwardOnly(true);
    query->Open();

    // -1 means that the number of rows is not known in advance.
    QCOMPARE(query->RecordCount(), -1);
    int expected = 0;
    // Starts without First(), because Open() already stands on the first row and rewinding is not
    // allowed here.
    for (; !query->Eof(); query->Next(), ++expected) {
        if (query->FieldByName("NR")->AsInteger() != expected)
            QFAIL(qPrintable(QStringLiteral("row %1 came out of order").arg(expected)));
    }
    QCOMPARE(expected, 10000);
    QVERIFY_THROWS_EXCEPTION(db::EDatabaseError, query->First());
    delete query;
}

void tst_SqlQueryFirebird::driverErrorBecomesDatabaseError()
{
    TSqlQuery* query = newQuery(linesOf({"SELECT * FROM NAO_EXISTE"}));
    try {
        query->Open();
        // QFAIL returns from the function, so a query that opens by mistake is not taken for the
        // expected error.
        QFAIL("the query opened");
    } catch (const db::EDatabaseError& error) {
        // The message must carry both the query's name and the driver's own text, which mentions
        // the missing table.
        QVERIFY2(error.message().startsWith("qryTeste: "), qPrintable(error.message()));
        QVERIFY2(error.message().contains("NAO_EXISTE"), qPrintable(error.message()));
    }
    QVERIFY(!query->Active());
    delete query;
}

QTEST_GUILESS_MAIN(tst_SqlQueryFirebird)
#include "tst_sqlquery_firebird.moc"
