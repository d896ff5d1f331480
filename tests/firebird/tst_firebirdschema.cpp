/*
 * Runs one set of data-driven cases twice, on a SQLite database and on the one server picked at
 * build time, so that both must give the same answers. initTestCase() opens the server connection,
 * and every later test works on that connection or on SQLite's, reached through database(). The
 * _data functions build their rows with addDialectRows(), which puts the dialect first, and the
 * test functions fetch it to choose the connection and, where the SQL differs, the statement. The
 * tests that insert rows do so in a transaction rolled back on leaving, so no case sees another's
 * rows.
 */
#include "ScreenDefinitionFile.h"
#include "SqliteTestDatabase.h"
#ifdef KSV_SCHEMA_ON_POSTGRESQL
#include "PostgresTestServer.h"
#else
#include "FirebirdTestServer.h"
#endif

#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <functional>

// The company query of the report screen's lookup, read from the screen's definition, on the
// databases the tests reach: the InterBase variant on the Firebird test server, with the
// procedure PARAM and the function INSTR that db/firebird/schema.sql adds, and the general
// variant on SQLite, whose INSTR is built in. The same cases run on both. Built a second time
// (KSV_SCHEMA_ON_POSTGRESQL, tst_postgresqlschema) for the PostgreSQL test server reached through
// ODBC, where the general variant meets the INSTR of db/postgresql/schema.sql.

namespace {

// These names are the values of the "dialect" column, the prefix of each row's name and what the
// tests compare to choose their SQL, so rows should be built from the constants and not from typed
// text.
const QString sqlite = QStringLiteral("sqlite");
const QString firebird = QStringLiteral("firebird");
const QString postgresql = QStringLiteral("postgresql");
#ifdef KSV_SCHEMA_ON_POSTGRESQL
// Copied from a constant above during static initialisation, so it must stay below it. It has to
// name the same server as TestServer, since database() and the choice of query both go by it.
const QString server = postgresql;
using TestServer = testsupport::PostgresTestServer;
#else
const QString server = firebird;
using TestServer = testsupport::FirebirdTestServer;
#endif

// Joins with a line break so that the last word of one line does not run into the first of the
// next. No lines give an empty text, which companyQuery() checks for. It already runs during
// static initialisation, for the two constants below.
QString lines(const rtl::AnsiStringList& held)
{
    QStringList texts;
    for (const rtl::AnsiString& line : held)
        texts << line.toUnicode();
    return texts.join(u'\n');
}

// `SQL`, the general variant, as the screen's definition holds it.
const QString companyQueryGeneral =
    lines(testsupport::screenTextProperty(QStringLiteral("qryEmpresa"), QStringLiteral("SQL")));

// `SQL_IB`: the text goes through the procedure PARAM, whose alias CDEMPRESA is also the name of
// the table's column.
const QString companyQueryInterBase =
    lines(testsupport::screenTextProperty(QStringLiteral("qryEmpresa"), QStringLiteral("SQL_IB")));

// The companies the test data starts with, in code order. companyQuery() uses this both as an
// expected result and, by its size, as the expected row count, so a change to the seeded companies
// must be made here too.
const QStringList allCompanies = {"01", "02", "03", "04", "05"};

// Gives -1 when the count cannot be read, a value no real table has, so the caller's comparison
// fails. The table's name is joined into the text because SQL cannot bind a name as a parameter.
int rowCount(QSqlDatabase& db, const QString& table)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table) || !query.next())
        return -1;
    return query.value(0).toInt();
}

} // namespace

class tst_FirebirdSchema : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void companyQuery_data();
    void companyQuery();
    void instrTakesTheSearchedTextFirst_data();
    void instrTakesTheSearchedTextFirst();
    void instrOfNoTextIsNoPosition_data();
    void instrOfNoTextIsNoPosition();
    void accentedTextKeepsItsCharacters_data();
    void accentedTextKeepsItsCharacters();
    void codesAndNamesKeepTheirDeclaredLengths_data();
    void codesAndNamesKeepTheirDeclaredLengths();

#ifdef KSV_SCHEMA_ON_POSTGRESQL
    void odbcDriverTellsPostgreSql();
#else
    void paramReturnsTheTextInOneRow();
    void paramHoldsCodeListsUpTo4000Characters();
    void procedureAliasHidesTheTableName();
#endif
    void serverRefusesTextOutsideWindows1252();

private:
    QSqlDatabase database(const QString& dialect);
    void addDialectRows(const char* name, const std::function<void(QTestData&)>& values);

    // Members are destroyed in reverse order, so the connection handle declared last is let go
    // before the server object that opened it.
    TestServer testServer;
    testsupport::SqliteTestDatabase sqliteDatabase;
    QSqlDatabase serverDatabase;
};

// Any name other than the server's leads to SQLite. The returned object is a handle to the shared
// connection, so a transaction begun through one copy also covers queries made through another.
QSqlDatabase tst_FirebirdSchema::database(const QString& dialect)
{
    return dialect == server ? serverDatabase : sqliteDatabase.database();
}

// One call adds two rows: "two of five" becomes "sqlite: two of five" and "firebird: two of five"
// in the Firebird build. As the dialect is streamed here, "dialect" must be the first column the
// caller adds, and `values` streams the others in the order of their columns.
void tst_FirebirdSchema::addDialectRows(const char* name,
                                        const std::function<void(QTestData&)>& values)
{
    for (const QString& dialect : {sqlite, server}) {
        QTestData& row = QTest::addRow("%s: %s", qPrintable(dialect), name) << dialect;
        values(row);
    }
}

// A failure here makes Qt Test skip all the test functions, so none of them checks again that its
// connection is open.
void tst_FirebirdSchema::initTestCase()
{
    QVERIFY2(sqliteDatabase.isValid(), qPrintable(sqliteDatabase.errorString()));
    QVERIFY2(testServer.isValid(), qPrintable(testServer.errorString()));
    serverDatabase = testServer.open();
    QVERIFY2(serverDatabase.isOpen(), qPrintable(serverDatabase.lastError().text()));
}

void tst_FirebirdSchema::companyQuery_data()
{
    QTest::addColumn<QString>("dialect");
    QTest::addColumn<QString>("codes");
    QTest::addColumn<QStringList>("extraCompanies");
    QTest::addColumn<QStringList>("expected");

    struct Case {
        const char* name;
        QString codes;
        QStringList extra;
        QStringList expected;
    };
    // The codes are sought as plain text within the list, which explains the last two cases:
    // "0102" holds "10" from its second character, so company 10 is found, while in "_01__02_" the
    // underscores stand between the 1 and the 0.
    const QList<Case> cases = {
        {"two of five", "_01__03_", {}, {"01", "03"}},
        {"in code order, whatever the list's order", "_05__02_", {}, {"02", "05"}},
        {"every company", "_01__02__03__04__05_", {}, allCompanies},
        {"empty list", "", {}, {}},
        {"no company's code", "_99__06_", {}, {}},
        {"quotes and SQL are only text", "'); DELETE FROM EMPRESA; --", {}, {}},
        {"a quoted condition is only text", "' OR '1'='1", {}, {}},
        {"separated codes never meet across a border", "_01__02_", {"10"}, {"01", "02"}},
        {"unseparated codes do", "0102", {"10"}, {"01", "02", "10"}},
    };
    for (const Case& c : cases)
        addDialectRows(c.name, [&](QTestData& row) { row << c.codes << c.extra << c.expected; });
}

void tst_FirebirdSchema::companyQuery()
{
    QFETCH(QString, dialect);
    QFETCH(QString, codes);
    QFETCH(QStringList, extraCompanies);
    QFETCH(QStringList, expected);

    QSqlDatabase db = database(dialect);
    QVERIFY(db.transaction());
    // The guard also runs when a failed check returns early. The queries are declared after it and
    // so are destroyed before the rollback, which then meets no statement still open.
    const auto rollback = qScopeGuard([&] { db.rollback(); });
    for (const QString& code : extraCompanies) {
        QSqlQuery insert(db);
        QVERIFY(insert.prepare("INSERT INTO EMPRESA (CDEMPRESA, NMEMPRESA) VALUES (?, ?)"));
        insert.addBindValue(code);
        insert.addBindValue(QStringLiteral("Empresa %1").arg(code));
        QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
    }

    QVERIFY(!companyQueryGeneral.isEmpty() && !companyQueryInterBase.isEmpty());
    QSqlQuery query(db);
    // Only Firebird takes the InterBase variant; SQLite and PostgreSQL share the general one.
    QVERIFY2(query.prepare(dialect == firebird ? companyQueryInterBase : companyQueryGeneral),
             qPrintable(query.lastError().text()));
    query.bindValue(QStringLiteral(":P_CDEMPRESA"), codes);
    QVERIFY2(query.exec(), qPrintable(query.lastError().text()));

    QStringList found;
    while (query.next()) {
        found << query.value(0).toString();
        QVERIFY2(!query.value(1).toString().isEmpty(), "a company without its name");
    }
    // Comparing lists checks the order and any repeated row as well as the codes themselves.
    QCOMPARE(found, expected);
    // Ends the open read before the table is counted on the same connection.
    query.finish();
    // Shows that the bound text was never run as SQL: after the DELETE case all 5 companies must
    // still be there, and with "10" added the count must be 6.
    QCOMPARE(rowCount(db, "EMPRESA"), int(allCompanies.size() + extraCompanies.size()));
}

void tst_FirebirdSchema::instrTakesTheSearchedTextFirst_data()
{
    QTest::addColumn<QString>("dialect");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sought");
    QTest::addColumn<int>("position");

    struct Case {
        const char* name;
        QString text;
        QString sought;
        int position;
    };
    // Positions count from 1, and 0 means absent. In "_01__03_" the text "03" starts at the sixth
    // character. In "Não sei" the "sei" starts at character 5, but would be at 6 if the two UTF-8
    // bytes of "ã" were counted.
    const QList<Case> cases = {
        {"found", "_01__03_", "03", 6},
        {"found at the start", "01", "01", 1},
        {"absent", "_01__03_", "02", 0},
        {"the arguments are not swapped", "03", "_01__03_", 0},
        {"in an empty text", "", "01", 0},
        {"an empty text is found at once", "abc", "", 1},
        {"counts characters, not bytes", QString::fromUtf8("Não sei"), "sei", 5},
    };
    for (const Case& c : cases) {
        addDialectRows(c.name, [&](QTestData& row) { row << c.text << c.sought << c.position; });
    }
}

void tst_FirebirdSchema::instrTakesTheSearchedTextFirst()
{
    QFETCH(QString, dialect);
    QFETCH(QString, text);
    QFETCH(QString, sought);
    QFETCH(int, position);

    QSqlQuery query(database(dialect));
    // Firebird needs a FROM in every SELECT; RDB$DATABASE is its system table of a single row, so
    // the function is evaluated once.
    QVERIFY(query.prepare(dialect == firebird ? "SELECT INSTR(?, ?) FROM RDB$DATABASE"
                                              : "SELECT INSTR(?, ?)"));
    query.addBindValue(text);
    query.addBindValue(sought);
    QVERIFY2(query.exec() && query.next(), qPrintable(query.lastError().text()));
    QCOMPARE(query.value(0).toInt(), position);
}

// Written out rather than bound: Qt's InterBase driver sends a bound null to a function's
// argument as an empty text.
void tst_FirebirdSchema::instrOfNoTextIsNoPosition_data()
{
    QTest::addColumn<QString>("dialect");
    // The dialect is the only column, so there is nothing more to stream into the row.
    addDialectRows("NULL", [](QTestData&) {});
}

void tst_FirebirdSchema::instrOfNoTextIsNoPosition()
{
    QFETCH(QString, dialect);
    QSqlQuery query(database(dialect));
    QVERIFY(query.exec(dialect == firebird ? "SELECT INSTR(NULL, '01') FROM RDB$DATABASE"
                                           : "SELECT INSTR(NULL, '01')"));
    QVERIFY(query.next());
    // The answer must be null and not 0, which toInt() would hide by turning null into 0.
    QVERIFY(query.value(0).isNull());
}

void tst_FirebirdSchema::accentedTextKeepsItsCharacters_data()
{
    QTest::addColumn<QString>("dialect");
    addDialectRows("seeded and bound", [](QTestData&) {});
}

void tst_FirebirdSchema::accentedTextKeepsItsCharacters()
{
    QFETCH(QString, dialect);
    QSqlDatabase db = database(dialect);

    QSqlQuery seeded(db);
    QVERIFY(seeded.exec("SELECT NMEMPRESA FROM EMPRESA WHERE CDEMPRESA = '02'"));
    QVERIFY(seeded.next());
    QCOMPARE(seeded.value(0).toString(), QString::fromUtf8("Indústria Não-Ferrosos S/A"));
    // Closes the read before a transaction is begun on the same connection.
    seeded.finish();

    // Every accented letter of Windows-1252's upper half that Portuguese uses, through a bound
    // value and back.
    const QString name = QString::fromUtf8("Não àáâãçéêíóôõúü ÀÁÂÃÇÉÊÍÓÔÕÚÜ ºª");
    QVERIFY(db.transaction());
    const auto rollback = qScopeGuard([&] { db.rollback(); });
    QSqlQuery insert(db);
    QVERIFY(insert.prepare("INSERT INTO CENTCUST (CDCENTCUST, NMCENTCUST) VALUES ('9999', ?)"));
    insert.addBindValue(name);
    QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
    // Reads on the connection that made the insert, since the row is not committed and is gone
    // after the rollback.
    QSqlQuery read(db);
    QVERIFY(read.exec("SELECT NMCENTCUST FROM CENTCUST WHERE CDCENTCUST = '9999'"));
    QVERIFY(read.next());
    QCOMPARE(read.value(0).toString(), name);
}

void tst_FirebirdSchema::codesAndNamesKeepTheirDeclaredLengths_data()
{
    QTest::addColumn<QString>("dialect");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("codeColumn");
    QTest::addColumn<int>("codeLength");
    QTest::addColumn<QString>("nameColumn");
    QTest::addColumn<int>("nameLength");

    struct Case {
        const char* table;
        const char* code;
        int codeLength;
        const char* name;
        int nameLength;
    };
    // The lengths are in characters, and each is tested at its limit and one past it.
    const QList<Case> cases = {
        {"EMPRESA", "CDEMPRESA", 2, "NMEMPRESA", 40},
        {"FILIAL", "CDFILIAL", 4, "NMFILIAL", 30},
        {"CENTCUST", "CDCENTCUST", 4, "NMCENTCUST", 40},
        {"OPERADOR", "CDOPERADOR", 10, "NMOPERADOR", 40},
    };
    for (const Case& c : cases) {
        addDialectRows(c.table, [&](QTestData& row) {
            row << QString::fromLatin1(c.table) << QString::fromLatin1(c.code) << c.codeLength
                << QString::fromLatin1(c.name) << c.nameLength;
        });
    }
}

// Both dialects hold a code and a name to the same length, so data that one accepts the other
// does too.
void tst_FirebirdSchema::codesAndNamesKeepTheirDeclaredLengths()
{
    QFETCH(QString, dialect);
    QFETCH(QString, table);
    QFETCH(QString, codeColumn);
    QFETCH(int, codeLength);
    QFETCH(QString, nameColumn);
    QFETCH(int, nameLength);

    QSqlDatabase db = database(dialect);
    QVERIFY(db.transaction());
    const auto rollback = qScopeGuard([&] { db.rollback(); });
    const QString insert =
        QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)").arg(table, codeColumn, nameColumn);
    // Failing to prepare and failing to execute both count as a refusal.
    auto tryInsert = [&](const QString& code, const QString& name) {
        QSqlQuery query(db);
        if (!query.prepare(insert))
            return false;
        query.addBindValue(code);
        query.addBindValue(name);
        return query.exec();
    };
    // An accented letter takes two bytes in UTF-8, so a name of 40 is 80 bytes there: a column
    // that measured bytes would refuse it.
    const QString name = QString::fromUtf8("ã").repeated(nameLength);
    // The longest code and name must go in together. The three attempts use different letters, so
    // a refusal cannot come from a code already inserted.
    QVERIFY(tryInsert(QString(codeLength, u'Z'), name));
    QVERIFY2(!tryInsert(QString(codeLength + 1, u'Y'), QStringLiteral("x")), "code too long");
    QVERIFY2(!tryInsert(QString(codeLength, u'X'), name + u'a'), "name too long");
}

#ifdef KSV_SCHEMA_ON_POSTGRESQL
// The report definitions' dialect and the general query rest on the driver telling the server.
void tst_FirebirdSchema::odbcDriverTellsPostgreSql()
{
    // The driver's name says only that ODBC is in use; the server behind it is told by dbmsType().
    QCOMPARE(serverDatabase.driverName(), QStringLiteral("QODBC"));
    QCOMPARE(serverDatabase.driver()->dbmsType(), QSqlDriver::PostgreSQL);
}
#else
void tst_FirebirdSchema::paramReturnsTheTextInOneRow()
{
    QSqlQuery query(serverDatabase);
    // PARAM is both the procedure and the column it returns.
    QVERIFY(query.prepare("SELECT PARAM FROM PARAM(?)"));
    query.addBindValue(QString::fromUtf8("_01_ 'Não' _02_"));
    QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toString(), QString::fromUtf8("_01_ 'Não' _02_"));
    // A second row would make the company query, which joins the procedure to the table, list each
    // company twice.
    QVERIFY(!query.next());
}

void tst_FirebirdSchema::paramHoldsCodeListsUpTo4000Characters()
{
    // Four characters repeated 1000 times make exactly 4000. Company 05 must still come back once,
    // however often the list names it.
    const QString longest = QStringLiteral("_05_").repeated(1000);
    QSqlQuery query(serverDatabase);
    QVERIFY(query.prepare(companyQueryInterBase));
    query.bindValue(QStringLiteral(":P_CDEMPRESA"), longest);
    QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toString(), QStringLiteral("05"));
    QVERIFY(!query.next());

    // Firebird refuses the longer text when the first row is fetched, not at exec().
    query.bindValue(QStringLiteral(":P_CDEMPRESA"), longest + u'_');
    // One character more, 4001, must fail at either step, and the check after it ties the failure
    // to the length.
    QVERIFY2(!(query.exec() && query.next()), "a code list longer than PARAM holds was cut short");
    QVERIFY2(query.lastError().databaseText().contains("string right truncation"),
             qPrintable(query.lastError().text()));
}

// Unqualified, CDEMPRESA in the InterBase query is the table's column only because PARAM has no
// column of that name; qualified, the alias names the procedure and hides the table.
void tst_FirebirdSchema::procedureAliasHidesTheTableName()
{
    QSqlQuery query(serverDatabase);
    QVERIFY(!query.exec("SELECT CDEMPRESA.CDEMPRESA FROM EMPRESA, PARAM('_01_') CDEMPRESA"));
    QVERIFY2(query.lastError().databaseText().contains("Column unknown"),
             qPrintable(query.lastError().text()));
    // The same join works once the table is qualified by its own name and the alias is used for
    // the procedure's column.
    QVERIFY2(query.exec("SELECT EMPRESA.CDEMPRESA, CDEMPRESA.PARAM FROM EMPRESA, "
                        "PARAM('_01_') CDEMPRESA WHERE EMPRESA.CDEMPRESA = '01'"),
             qPrintable(query.lastError().text()));
    QVERIFY(query.next());
    QCOMPARE(query.value(1).toString(), QStringLiteral("_01_"));
}

#endif

void tst_FirebirdSchema::serverRefusesTextOutsideWindows1252()
{
    // Only the server is tried, as SQLite stores any Unicode text.
    QVERIFY(serverDatabase.transaction());
    const auto rollback = qScopeGuard([&] { serverDatabase.rollback(); });
    QSqlQuery insert(serverDatabase);
    QVERIFY(insert.prepare("INSERT INTO CENTCUST (CDCENTCUST, NMCENTCUST) VALUES ('9998', ?)"));
    insert.addBindValue(QString::fromUtf8("Ωmega"));
    QVERIFY2(!insert.exec(), "a character that Windows-1252 lacks was stored");
    // Each server words the refusal its own way. Checking the words keeps a failure of another
    // kind, such as a missing column, from passing as this one.
    QVERIFY2(insert.lastError().databaseText().contains(
                 server == firebird ? "transliterate" : "has no equivalent in encoding"),
             qPrintable(insert.lastError().text()));
}

// Runs on a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(tst_FirebirdSchema)
#include "tst_firebirdschema.moc"
