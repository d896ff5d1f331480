/*
 * Runs queries against a small SQLite database, from SQL lines and bound parameters to rows read
 * through field objects and a data source. A typical test sets the connection name, then the SQL,
 * then the parameter values, because parameters exist only once the SQL is parsed; it then opens
 * the query and reads from the current record. A new database file with five companies is built
 * before each test and deleted after it, so no rows pass from one test to another. Other tests
 * check what happens when a query is closed, fails to open, or is destroyed before or after the
 * objects attached to it.
 */
#include "db/EDatabaseError.h"
#include "db/TDataSource.h"
#include "db/TField.h"
#include "db/TSqlQuery.h"

#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>
#include <malloc.h>
#include <memory>

using db::TField;
using db::TSqlQuery;
using rtl::AnsiString;
using rtl::AnsiStringList;

namespace {

// Only init registers a connection, and under this name, so any other name stands for an unknown
// connection.
const QString kConnection = QStringLiteral("tst_sqlquery");

AnsiStringList linesOf(std::initializer_list<const char*> lines)
{
    AnsiStringList list;
    for (const char* line : lines)
        list.append(AnsiString::fromUtf8(line));
    return list;
}

// The lines of the screen's company query, general variant, as its definition holds them.
AnsiStringList companyQuery()
{
    // The condition looks for each company's code inside the parameter's text: INSTR('_04__02_',
    // '02') is not 0, so company 02 is offered. The last line is a single blank and counts as a
    // line.
    return linesOf({"SELECT", "   CDEMPRESA,", "   NMEMPRESA", "FROM", "   EMPRESA", "WHERE",
                    "  (INSTR(:P_CDEMPRESA, CDEMPRESA)<>0 )", "ORDER BY", "  CDEMPRESA", " "});
}

QStringList columnOf(TSqlQuery& query, const QString& fieldName)
{
    QStringList values;
    // Starts by going back to the first record, so it works from any position, but not on a
    // forward-only query, where First throws.
    for (query.First(); !query.Eof(); query.Next())
        values.append(query.FieldByName(fieldName)->AsString().toUnicode());
    return values;
}

// The bytes the heap has handed out and not taken back.
qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    // Large blocks are mapped on their own and counted in hblkhd, apart from uordblks; with one
    // figure alone, part of the growth would go unseen.
    return static_cast<qint64>(info.uordblks + info.hblkhd);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kHeapIsMeasurable = false; // the sanitizer's allocator keeps its own books
#else
constexpr bool kHeapIsMeasurable = true;
#endif

} // namespace

// Qt Test calls init and cleanup by name around each test function and each data row, so a test
// may create tables or close queries without tidying up.
class tst_SqlQuery : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sqlLinesAndParametersFollowTheDefinition();
    void companyQueryOffersTheCodesInTheText_data();
    void companyQueryOffersTheCodesInTheText();
    void boundTextStaysData_data();
    void boundTextStaysData();
    void dateTimesBindAndFilterByDate();
    void queryWithoutRowsIsEmpty();
    void closedQueryRefusesValues();
    void persistentFieldsShowTheirColumns();
    void persistentFieldWithoutItsColumnKeepsTheQueryClosed();
    void fieldsAndQueryMayGoInEitherOrder();
    void columnFieldsComeFromTheResult();
    void forwardOnlyStreamsWithoutKeepingRows();
    void driverErrorsBecomeDatabaseErrors_data();
    void driverErrorsBecomeDatabaseErrors();
    void dataSourceFollowsItsDataSet();

private:
    void exec(const QString& sql);

    // Holds the database file for the length of one test; resetting it removes the directory from
    // disk.
    std::unique_ptr<QTemporaryDir> directory_;
};

void tst_SqlQuery::init()
{
    directory_ = std::make_unique<QTemporaryDir>();
    QVERIFY(directory_->isValid());
    // The handle ends with this function. One kept as a member would still be using the connection
    // when cleanup removes it.
    QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
    connection.setDatabaseName(directory_->filePath(QStringLiteral("test.sqlite")));
    QVERIFY2(connection.open(), qPrintable(connection.lastError().text()));
    exec("CREATE TABLE EMPRESA (CDEMPRESA VARCHAR(2) PRIMARY KEY, NMEMPRESA VARCHAR(40))");
    // The companies go in as 03, 01, 05, 02, 04, so a result in code order shows that the ORDER BY
    // took effect.
    exec("INSERT INTO EMPRESA VALUES ('03', 'Distribuidora Açaí do Pará'), ('01', 'Comércio "
         "Paulista'), ('05', 'Transportes São João'), ('02', 'Indústria Não-Ferrosos'), "
         "('04', 'Serviços Técnicos')");
}

void tst_SqlQuery::cleanup()
{
    // Closes the file before the directory that holds it is deleted.
    QSqlDatabase::removeDatabase(kConnection);
    directory_.reset();
}

void tst_SqlQuery::exec(const QString& sql)
{
    QSqlQuery query(QSqlDatabase::database(kConnection));
    // The failure returns from the helper alone, so the lines after a failed exec in the calling
    // test still run.
    if (!query.exec(sql))
        QFAIL(qPrintable(query.lastError().text()));
}

void tst_SqlQuery::sqlLinesAndParametersFollowTheDefinition()
{
    TSqlQuery query;
    // The SQL is set by property name, as a form definition would do it. :C lies behind a line
    // comment, so only A and B become parameters.
    query.setProperty("SQL", QVariant::fromValue(linesOf({"SELECT :A,", "  :B -- :C", " "})));

    // Lines are joined with a line feed between them and none at the end; the blank last line
    // stays as it is.
    QCOMPARE(query.SqlText(), QStringLiteral("SELECT :A,\n  :B -- :C\n "));
    QCOMPARE(query.Params().Count(), 2);
    query.ParamByName("B").SetAsString(AnsiString("kept"));

    // New SQL rebuilds the list in the order of the new text: B keeps its value, A goes and D is
    // added without one.
    query.SetSQL(linesOf({"SELECT :B, :D"}));
    QCOMPARE(query.Params().Count(), 2);
    QCOMPARE(query.Params()[0].AsString(), AnsiString("kept"));
    QCOMPARE(query.Params()[1].Name(), AnsiString("D"));

    // A definition gives the parameters as a whole list.
    db::TParams declared;
    declared.CreateParam(db::ftString, AnsiString("D"), db::ptUnknown);
    // Assigning the list replaces it and does not merge: B and D were there before, and only the
    // declared D is left.
    QVERIFY(query.setProperty("Params", QVariant::fromValue(declared)));
    const auto read = query.property("Params").value<db::TParams>();
    QCOMPARE(read.Count(), 1);
    QCOMPARE(read[0].DataType(), db::ftString);
    QCOMPARE(query.ParamByName("d").ParamType(), db::ptUnknown);
}

void tst_SqlQuery::companyQueryOffersTheCodesInTheText_data()
{
    QTest::addColumn<QString>("operatorCompanies");
    QTest::addColumn<QStringList>("codes");

    // The text names 04 before 02, but the result follows the ORDER BY, not the text.
    QTest::newRow("two of five, in code order") << "_04__02_" << QStringList{"02", "04"};
    QTest::newRow("all") << "_05__04__03__02__01_" << QStringList{"01", "02", "03", "04", "05"};
    QTest::newRow("none known") << "_99_" << QStringList{};
    // INSTR finds no code in an empty text and gives 0 for each company, so the result is empty.
    QTest::newRow("empty text") << "" << QStringList{};
}

void tst_SqlQuery::companyQueryOffersTheCodesInTheText()
{
    QFETCH(QString, operatorCompanies);
    QFETCH(QStringList, codes);

    TSqlQuery query;
    query.SetConnectionName(kConnection);
    query.SetSQL(companyQuery());
    query.ParamByName("P_CDEMPRESA").SetAsString(AnsiString::fromUnicode(operatorCompanies));
    query.Open();

    QCOMPARE(query.IsEmpty(), codes.isEmpty());
    // An ordinary query can tell its number of rows right after Open; a forward-only one answers
    // -1 instead.
    QCOMPARE(query.RecordCount(), codes.size());
    QCOMPARE(columnOf(query, "CDEMPRESA"), codes);
}

void tst_SqlQuery::boundTextStaysData_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("quote") << "Sant'Ana d'Oeste";
    // Pasted into the statement, this would end the literal and start a second command. As a bound
    // value it is only compared, and TODAS still counts five companies.
    QTest::newRow("statement after a semicolon") << "x'; DROP TABLE EMPRESA; --";
    QTest::newRow("always-true condition") << "' OR '1'='1";
    // Placeholders are looked for in the SQL and not in the values, so this text must come back
    // unchanged.
    QTest::newRow("looks like a placeholder") << ":P_OUTRO";
    // These characters must survive the way from Unicode into AnsiString, through the database and
    // back.
    QTest::newRow("accents and 1252 punctuation") << "Não – “aspas” €";
    QTest::newRow("empty text, not NULL") << "";
}

void tst_SqlQuery::boundTextStaysData()
{
    QFETCH(QString, text);

    TSqlQuery query;
    query.SetConnectionName(kConnection);
    // One parameter fills all three places. NULO must be 0 even for the empty text, and IGUAIS
    // must be 0 because no company bears any of the names tried.
    query.SetSQL(linesOf({"SELECT :TEXTO AS ECO, :TEXTO IS NULL AS NULO,",
                          "  (SELECT COUNT(*) FROM EMPRESA WHERE NMEMPRESA = :TEXTO) AS IGUAIS,",
                          "  (SELECT COUNT(*) FROM EMPRESA) AS TODAS"}));
    query.ParamByName("TEXTO").SetAsString(AnsiString::fromUnicode(text));
    query.Open();

    QCOMPARE(query.FieldByName("ECO")->AsString().toUnicode(), text);
    QCOMPARE(query.FieldByName("NULO")->AsInteger(), 0);
    QCOMPARE(query.FieldByName("IGUAIS")->AsInteger(), 0);
    QCOMPARE(query.FieldByName("TODAS")->AsInteger(), 5);
}

void tst_SqlQuery::dateTimesBindAndFilterByDate()
{
    // Stored as SQLite keeps date-times; 2018-11-04 is a day whose local midnight DST skipped.
    qputenv("TZ", "America/Sao_Paulo");
    // tzset makes the C library take up the new TZ value; both apply to the whole process.
    tzset();
    exec("CREATE TABLE TITULO (NRTITULO INTEGER, DTVENC VARCHAR(23))");
    // Rows 1 and 5 lie one millisecond outside the range and rows 2 and 4 exactly on its ends. If
    // the lower bound passed through local time and moved to 01:00, row 2 would be lost.
    exec("INSERT INTO TITULO VALUES (1, '2018-11-03T23:59:59.999'), (2, '2018-11-04T00:00:00.000'),"
         " (3, '2018-11-05T08:30:00.000'), (4, '2018-11-06T00:00:00.000'),"
         " (5, '2018-11-06T00:00:00.001')");

    TSqlQuery query;
    query.SetConnectionName(kConnection);
    query.SetSQL(linesOf({"SELECT NRTITULO FROM TITULO",
                          "WHERE DTVENC >= :DATVENIN AND DTVENC <= :DATVENFIN ORDER BY NRTITULO"}));
    // DTVENC is text, so SQLite compares character by character, and that follows time only if the
    // bound value has the stored form. With a blank in place of the T, the upper bound would sort
    // before '2018-11-06T00:00:00.000' and row 4 would drop out.
    query.ParamByName("DATVENIN").SetAsDateTime(rtl::TDateTime::fromDate(QDate(2018, 11, 4)));
    query.ParamByName("DATVENFIN").SetAsDateTime(rtl::TDateTime::fromDate(QDate(2018, 11, 6)));
    query.Open();
    QCOMPARE(columnOf(query, "NRTITULO"), (QStringList{"2", "3", "4"}));

    const rtl::TDateTime moment =
        rtl::TDateTime::fromDateTime(QDateTime(QDate(2018, 11, 4), QTime(0, 30, 15, 250), Qt::UTC));
    TSqlQuery echo;
    echo.SetConnectionName(kConnection);
    echo.SetSQL(linesOf({"SELECT :MOMENTO AS MOMENTO, date(:MOMENTO) AS DIA"}));
    echo.ParamByName("MOMENTO").SetAsDateTime(moment);
    echo.Open();
    // The moment must come back with its 250 milliseconds, and SQLite's own date function must be
    // able to read the bound form.
    QCOMPARE(echo.FieldByName("MOMENTO")->AsDateTime().toDateTime(), moment.toDateTime());
    QCOMPARE(echo.FieldByName("DIA")->AsString(), AnsiString("2018-11-04"));
}

void tst_SqlQuery::queryWithoutRowsIsEmpty()
{
    TSqlQuery query;
    query.SetConnectionName(kConnection);
    query.SetSQL(linesOf({"SELECT CDEMPRESA, NMEMPRESA FROM EMPRESA WHERE CDEMPRESA = :CD"}));
    query.ParamByName("CD").SetAsString(AnsiString("99"));
    query.Open();

    QVERIFY(query.Active());
    QVERIFY(query.IsEmpty());
    // With no rows, the query is at its beginning and its end at once, yet it is active and has
    // its two fields.
    QVERIFY(query.Bof() && query.Eof());
    QCOMPARE(query.RecordCount(), 0);
    QCOMPARE(query.Fields().size(), 2);
    // A field of an open query without a record reads as null or empty text; on a closed query the
    // same read throws.
    QVERIFY(query.FieldByName("NMEMPRESA")->IsNull());
    QCOMPARE(query.FieldByName("NMEMPRESA")->AsString(), AnsiString());
    // Next at the end stays at the end and raises no error.
    query.Next();
    QVERIFY(query.Eof());

    query.Close();
    // A changed value takes effect when the query is opened again, here giving company 01 in place
    // of the unknown 99.
    query.ParamByName("CD").SetAsString(AnsiString("01"));
    query.Open();
    QVERIFY(!query.IsEmpty());
    QCOMPARE(query.FieldByName("NMEMPRESA")->AsString(), AnsiString::fromUtf8("Comércio Paulista"));
}

void tst_SqlQuery::closedQueryRefusesValues()
{
    TSqlQuery query;
    query.setObjectName("qryEmpresa");
    query.SetConnectionName(kConnection);
    query.SetSQL(linesOf({"SELECT CDEMPRESA FROM EMPRESA"}));
    TField code;
    code.SetFieldName(AnsiString("CDEMPRESA"));
    // The field is attached while the query is closed, which is allowed; reading it is what needs
    // an open query.
    code.SetDataSet(&query);

    // IsEmpty answers true on a closed query, while reading a value or moving throws. A loop that
    // calls Next therefore needs more than an emptiness test to know that the query is open.
    QVERIFY(query.IsEmpty());
    QVERIFY_THROWS_EXCEPTION(db::EDatabaseError, code.AsString());
    QVERIFY_THROWS_EXCEPTION(db::EDatabaseError, query.Next());
    // Caught by hand so that the text can be checked: the message begins with the object name,
    // which tells the reader which query was meant.
    try {
        query.First();
        QFAIL("a closed query moved");
    } catch (const db::EDatabaseError& error) {
        QVERIFY2(error.message().startsWith("qryEmpresa: "), qPrintable(error.message()));
    }

    query.Open();
    QCOMPARE(code.AsString(), AnsiString("01"));
    query.Close();
    // The same field object worked while the query was open and refuses again after Close, so its
    // last value is not kept.
    QVERIFY_THROWS_EXCEPTION(db::EDatabaseError, code.AsString());
}

void tst_SqlQuery::persistentFieldsShowTheirColumns()
{
    // As a form definition makes them: components of the form, data set and texts set by name.
    QObject form;
    // The form is the parent of the query and of the fields below, so it deletes them all when the
    // test ends.
    auto* query = new TSqlQuery(&form);
    query->setObjectName("qryEmpresa");
    query->SetConnectionName(kConnection);
    query->SetSQL(companyQuery());
    const auto makeField = [&](const char* name, const char* fieldName, const char* label,
                               int size) {
        auto* field = new TField(&form, db::ftString);
        field->setObjectName(name);
        QVERIFY(field->setProperty("FieldName", QVariant::fromValue(AnsiString(fieldName))));
        // Without a label the property is left alone, and DisplayLabel then falls back to the
        // field name, as the second field shows.
        if (label)
            QVERIFY(field->setProperty("DisplayLabel",
                                       QVariant::fromValue(AnsiString::fromUtf8(label))));
        QVERIFY(field->setProperty("Size", size));
        // The query is handed over as a plain QObject pointer, so the property has to find the
        // data set behind it. A failed check in here returns from the lambda only.
        QVERIFY(field->setProperty("DataSet", QVariant::fromValue<QObject*>(query)));
    };
    makeField("qryEmpresaCDEMPRESA", "CDEMPRESA", "Código", 2);
    makeField("qryEmpresaNMEMPRESA", "NMEMPRESA", nullptr, 40);

    // Two of the five companies match, so the query gives 01 and then 03.
    query->ParamByName("P_CDEMPRESA").SetAsString(AnsiString("_03__01_"));
    query->Open();

    // The attached fields serve the two columns, in the order they were attached; the query adds
    // none of its own beside them.
    const QList<TField*> fields = query->Fields();
    QCOMPARE(fields.size(), 2);
    QCOMPARE(fields[0]->objectName(), QStringLiteral("qryEmpresaCDEMPRESA"));
    QCOMPARE(fields[0]->DisplayLabel(), AnsiString::fromUtf8("Código"));
    QCOMPARE(fields[1]->DisplayLabel(), AnsiString("NMEMPRESA"));
    QCOMPARE(fields[1]->Size(), 40);
    QCOMPARE(query->FieldByName("nmempresa"), fields[1]);
    QCOMPARE(fields[0]->AsString(), AnsiString("01"));
    QCOMPARE(fields[1]->AsString(), AnsiString::fromUtf8("Comércio Paulista"));
    // The fields are not fetched again after Next: the same pointers show the new record, because
    // they read through the query's current one.
    query->Next();
    QCOMPARE(fields[0]->AsString(), AnsiString("03"));
    QCOMPARE(fields[1]->AsString(), AnsiString::fromUtf8("Distribuidora Açaí do Pará"));
    // The second Next finds no further row. Only then does Eof become true, not already on the
    // last record.
    query->Next();
    QVERIFY(query->Eof());
    // Past the end the last record stays current.
    QCOMPARE(fields[0]->AsString(), AnsiString("03"));
    query->First();
    QCOMPARE(fields[0]->AsString(), AnsiString("01"));
}

void tst_SqlQuery::persistentFieldWithoutItsColumnKeepsTheQueryClosed()
{
    TSqlQuery query;
    query.setObjectName("qryEmpresa");
    query.SetConnectionName(kConnection);
    query.SetSQL(linesOf({"SELECT CDEMPRESA FROM EMPRESA"}));
    TField name;
    name.SetFieldName(AnsiString("NMEMPRESA"));
    name.SetDataSet(&query);

    try {
        // Each attached field must find its column in the result, and Open fails if one does not.
        // Otherwise the error would come up only when the field is read.
        query.Open();
        QFAIL("opened without the field's column");
    } catch (const db::EDatabaseError& error) {
        QCOMPARE(error.message(), QStringLiteral("qryEmpresa: Campo 'NMEMPRESA' não encontrado"));
    }
    QVERIFY(!query.Active());

    // The failure leaves nothing behind that blocks another try: with the column added, the same
    // query opens and the same field shows its value.
    query.SetSQL(linesOf({"SELECT CDEMPRESA, NMEMPRESA FROM EMPRESA ORDER BY CDEMPRESA"}));
    query.Open();
    QCOMPARE(name.AsString(), AnsiString::fromUtf8("Comércio Paulista"));
}

void tst_SqlQuery::fieldsAndQueryMayGoInEitherOrder()
{
    auto query = std::make_unique<TSqlQuery>();
    query->SetConnectionName(kConnection);
    query->SetSQL(linesOf({"SELECT CDEMPRESA, NMEMPRESA FROM EMPRESA"}));
    auto code = std::make_unique<TField>();
    code->SetFieldName(AnsiString("CDEMPRESA"));
    code->SetDataSet(query.get());
    auto name = std::make_unique<TField>();
    name->SetFieldName(AnsiString("NMEMPRESA"));
    name->SetDataSet(query.get());
    query->Open();

    // A destroyed field must leave the query's list, or Fields and the next Open would follow a
    // dangling pointer. Only the remaining attached field is listed, although the result also has
    // the CDEMPRESA column.
    code.reset();
    QCOMPARE(query->Fields(), QList<TField*>{name.get()});
    query->Close();
    query->Open();
    // The other way round, a destroyed query clears the pointer in its fields, so a later read
    // throws and does not touch freed memory.
    query.reset();
    QCOMPARE(name->DataSet(), nullptr);
    QVERIFY_THROWS_EXCEPTION(db::EDatabaseError, name->AsString());
}

void tst_SqlQuery::columnFieldsComeFromTheResult()
{
    exec("CREATE TABLE TIPOS (TEXTO VARCHAR(10), NUMERO INTEGER, VALOR DOUBLE)");
    exec("INSERT INTO TIPOS VALUES ('abc', 7, 2.5)");
    TSqlQuery query;
    query.SetConnectionName(kConnection);
    query.SetSQL(linesOf({"SELECT TEXTO, NUMERO, VALOR FROM TIPOS"}));
    query.Open();

    // With no field attached, Open makes one for each column, typed after the column: VARCHAR as
    // string, INTEGER as integer and DOUBLE as float.
    const QList<TField*> fields = query.Fields();
    QCOMPARE(fields.size(), 3);
    QCOMPARE(query.FieldDefs()[1].Name, AnsiString("NUMERO"));
    QCOMPARE(fields[0]->DataType(), db::ftString);
    QCOMPARE(fields[1]->DataType(), db::ftInteger);
    QCOMPARE(fields[2]->DataType(), db::ftFloat);
    QCOMPARE(fields[0]->AsString(), AnsiString("abc"));
    QCOMPARE(fields[1]->AsInteger(), 7);
    QCOMPARE(fields[2]->AsFloat(), 2.5);

    query.Close();
    // These fields leave the query when it closes, so pointers taken from Fields must not be used
    // after that.
    QVERIFY(query.Fields().isEmpty());
    QCOMPARE(query.FindField("TEXTO"), nullptr);
}

void tst_SqlQuery::forwardOnlyStreamsWithoutKeepingRows()
{
    constexpr int kRows = 100000;
    constexpr int kTextLength = 500;
    exec("CREATE TABLE LANCAMENTO (NRLANC INTEGER PRIMARY KEY, DSLANC VARCHAR(500))");
    // The recursive query counts from 1 to 100000, and printf pads each number with zeros to 500
    // characters, so SQLite makes the data without the test holding it.
    exec("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < " +
         QString::number(kRows) + ") INSERT INTO LANCAMENTO SELECT I, printf('%0" +
         QString::number(kTextLength) + "d', I) FROM N");

    TSqlQuery query;
    query.SetConnectionName(kConnection);
    query.SetSQL(linesOf(
        {"SELECT NRLANC, DSLANC FROM LANCAMENTO WHERE NRLANC >= :INICIO", "ORDER BY NRLANC"}));
    query.ParamByName("INICIO").SetAsInteger(1);
    query.setForwardOnly(true);

    // Measured after the table is filled and before Open, so that the difference covers only what
    // the query itself holds.
    const qint64 before = heapInUse();
    qint64 peak = before;
    query.Open();
    // The rows are not counted in advance, so the number is unknown and given as -1.
    QCOMPARE(query.RecordCount(), -1);
    // Both fields are looked up once and used for all the rows; they stay valid while the query is
    // open.
    TField* number = query.FieldByName("NRLANC");
    TField* text = query.FieldByName("DSLANC");
    int expected = 1;
    for (; !query.Eof(); query.Next(), ++expected) {
        if (number->AsInteger() != expected)
            QFAIL(qPrintable(
                QStringLiteral("row %1 came as %2").arg(expected).arg(number->AsInteger())));
        // Ten samples, at rows 10000, 20000 and so on up to 100000, are enough to show memory that
        // grows with the rows.
        if (expected % 10000 == 0) {
            QCOMPARE(text->AsString().size(), std::size_t{kTextLength});
            peak = std::max(peak, heapInUse());
        }
    }
    // The counter also goes up after the last row, so it ends at 100001.
    QCOMPARE(expected - 1, kRows);
    // Rows already passed are not kept, so going back to the first one has to be refused.
    QVERIFY_THROWS_EXCEPTION(db::EDatabaseError, query.First());

    // The skip comes after the checks on rows and on First, so those still run under the sanitizer
    // and only the memory limit is left out.
    if (!kHeapIsMeasurable)
        QSKIP("no measure of the heap under the address sanitizer");
    // Kept, the rows would take well over 100 MB (500 characters each, held as UTF-16).
    const qint64 growth = peak - before;
    // The limit is 16,777,216 bytes. Keeping the rows would take 100000 times 500 characters of 2
    // bytes, which is 100,000,000 bytes, so a modest change in buffer sizes does not upset the
    // test.
    QVERIFY2(growth < 16 * 1024 * 1024, qPrintable(QStringLiteral("grew by %1 bytes").arg(growth)));
}

void tst_SqlQuery::driverErrorsBecomeDatabaseErrors_data()
{
    QTest::addColumn<QString>("connection");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("driverText");

    QTest::newRow("unknown table") << kConnection << "SELECT * FROM NAO_EXISTE"
                                   << "no such table: NAO_EXISTE";
    QTest::newRow("syntax") << kConnection << "SELEC CDEMPRESA FROM EMPRESA"
                            << "syntax error";
    // Here there is no driver to give a reason, so the message must contain the name of the
    // connection that was not found.
    QTest::newRow("unknown connection") << "nenhuma"
                                        << "SELECT 1"
                                        << "nenhuma";
}

void tst_SqlQuery::driverErrorsBecomeDatabaseErrors()
{
    QFETCH(QString, connection);
    QFETCH(QString, sql);
    QFETCH(QString, driverText);

    TSqlQuery query;
    query.setObjectName("qryEmpresa");
    query.SetConnectionName(connection);
    // The temporary byte array lives until the end of the statement, so the pointer stays valid
    // while linesOf copies the text.
    query.SetSQL(linesOf({sql.toUtf8().constData()}));
    try {
        query.Open();
        QFAIL("the query opened");
    } catch (const db::EDatabaseError& error) {
        // The message has two parts to check: the query's object name in front and the underlying
        // reason somewhere after it.
        QVERIFY2(error.message().startsWith("qryEmpresa: "), qPrintable(error.message()));
        QVERIFY2(error.message().contains(driverText), qPrintable(error.message()));
    }
    QVERIFY(!query.Active());

    // The same query object must be usable after a failed Open, once it has a known connection and
    // valid SQL.
    query.SetConnectionName(kConnection);
    query.SetSQL(linesOf({"SELECT COUNT(*) AS N FROM EMPRESA"}));
    query.Open();
    QCOMPARE(query.FieldByName("N")->AsInteger(), 5);
}

void tst_SqlQuery::dataSourceFollowsItsDataSet()
{
    auto query = std::make_unique<TSqlQuery>();
    query->SetConnectionName(kConnection);
    query->SetSQL(linesOf({"SELECT CDEMPRESA FROM EMPRESA"}));
    db::TDataSource source;
    // The spies are set up before the data set is assigned; otherwise the first change would be
    // missed.
    QSignalSpy changed(&source, &db::TDataSource::dataSetChanged);
    QSignalSpy state(&source, &db::TDataSource::stateChanged);

    QVERIFY(source.setProperty("DataSet", QVariant::fromValue<QObject*>(query.get())));
    QCOMPARE(source.DataSet(), query.get());
    QCOMPARE(changed.size(), 1);
    query->Open();
    query->Close();
    // Open and Close each report once, first true and then false. Attaching the closed query
    // reported no state, or there would be three entries.
    QCOMPARE(state.size(), 2);
    QCOMPARE(state[0][0].toBool(), true);
    QCOMPARE(state[1][0].toBool(), false);

    // Destroying the query clears the source's pointer and announces it as a second change
    // carrying null, so whatever listens to the source can let go of the query too.
    query.reset();
    QCOMPARE(source.DataSet(), nullptr);
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed[1][0].value<db::TDataSet*>(), nullptr);
}

// Needs a core application for Qt to load its SQL driver plugin, but no display.
QTEST_GUILESS_MAIN(tst_SqlQuery)
#include "tst_sqlquery.moc"
