/*
 * Checks SplitSqlScript() against a table of scripts and the statements expected from each, then
 * checks the databases that are built with it. The table covers the places where a semicolon does
 * not end a statement: texts, quoted names, comments and dollar-quoted bodies. The last two tests
 * build a seeded and a bare database and query them.
 */
#include "SqlScript.h"
#include "SqlScriptSplit.h"
#include "SqliteTestDatabase.h"

#include <QSqlQuery>
#include <QTest>

// The splitter that feeds the SQLite scripts to Qt one statement at a time, and the test database
// it builds.
class tst_SqlScript : public QObject {
    Q_OBJECT

private slots:
    void split_data();
    void split();
    void testDatabaseHoldsTheSeed();
    void bareSchemaIsEmpty();
};

void tst_SqlScript::split_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("statements");

    // The expected statements have neither their closing semicolon nor the line break between
    // them.
    QTest::newRow("one per semicolon")
        << "CREATE TABLE A (X INT);\nINSERT INTO A VALUES (1);"
        << QStringList{"CREATE TABLE A (X INT)", "INSERT INTO A VALUES (1)"};
    QTest::newRow("last without semicolon")
        << "SELECT 1; SELECT 2" << QStringList{"SELECT 1", "SELECT 2"};
    QTest::newRow("empty statements dropped") << ";; SELECT 1 ;\n;" << QStringList{"SELECT 1"};
    QTest::newRow("semicolon in a text") << "INSERT INTO A VALUES ('a;b'); SELECT 1"
                                         << QStringList{"INSERT INTO A VALUES ('a;b')", "SELECT 1"};
    // A splitter that took the first of the two quotes as the end of the text would cut at the
    // semicolon before "here".
    QTest::newRow("doubled quote keeps the text open")
        << "INSERT INTO A VALUES ('it''s; here'); SELECT 1"
        << QStringList{"INSERT INTO A VALUES ('it''s; here')", "SELECT 1"};
    QTest::newRow("semicolon in a quoted name")
        << "SELECT \"a;b\" FROM A; SELECT 1" << QStringList{"SELECT \"a;b\" FROM A", "SELECT 1"};
    QTest::newRow("line comment") << "-- one; two\nSELECT 1; -- three;\nSELECT 2;"
                                  << QStringList{"SELECT 1", "SELECT 2"};
    QTest::newRow("dashes in a text are no comment")
        << "SELECT '--;'; SELECT 2" << QStringList{"SELECT '--;'", "SELECT 2"};
    // The comment becomes a single space, which with the spaces on either side of it gives the
    // three in the expected text.
    QTest::newRow("block comment")
        << "SELECT /* a; b */ 1; SELECT 2" << QStringList{"SELECT   1", "SELECT 2"};
    QTest::newRow("accented text") << QString::fromUtf8("SELECT 'Não; sim';")
                                   << QStringList{QString::fromUtf8("SELECT 'Não; sim'")};
    QTest::newRow("function body in dollars")
        << "CREATE FUNCTION F() RETURNS INT AS $$ BEGIN RETURN 1; END; $$ LANGUAGE plpgsql;\n"
           "SELECT F()"
        << QStringList{
               "CREATE FUNCTION F() RETURNS INT AS $$ BEGIN RETURN 1; END; $$ LANGUAGE plpgsql",
               "SELECT F()"};
    // Only the same tag closes a body, so the inner $$ pair does not end it and the four
    // semicolons inside $body$ stay.
    QTest::newRow("tagged body holds other dollars and quotes")
        << "DO $body$ BEGIN PERFORM 'it''s;'; PERFORM $$;$$; END $body$; SELECT 2"
        << QStringList{"DO $body$ BEGIN PERFORM 'it''s;'; PERFORM $$;$$; END $body$", "SELECT 2"};
    QTest::newRow("dollars in a text open no body")
        << "SELECT '$$'; SELECT 2" << QStringList{"SELECT '$$'", "SELECT 2"};
    // $A$ would look like an opening tag if the letters before it were ignored, and the rest of
    // the script would be swallowed. $1 is a parameter, as a tag cannot start with a digit.
    QTest::newRow("dollar inside a name opens no body")
        << "SELECT RDB$A$ FROM T; SELECT $1; SELECT 2"
        << QStringList{"SELECT RDB$A$ FROM T", "SELECT $1", "SELECT 2"};
    QTest::newRow("casts") << "SELECT '1'::INT, X::TEXT FROM T; SELECT 2"
                           << QStringList{"SELECT '1'::INT, X::TEXT FROM T", "SELECT 2"};
    // A script without statements gives an empty list, not one blank statement that the database
    // would be asked to run.
    QTest::newRow("only comments") << "-- nothing here;\n/* nor; here */" << QStringList{};
}

void tst_SqlScript::split()
{
    QFETCH(QString, script);
    QFETCH(QStringList, statements);
    // Compares whole lists, so order, count and inner spacing matter.
    QCOMPARE(sqlscript::SplitSqlScript(script), statements);
}

void tst_SqlScript::testDatabaseHoldsTheSeed()
{
    testsupport::SqliteTestDatabase sqlite;
    QVERIFY2(sqlite.isValid(), qPrintable(sqlite.errorString()));
    // Declared after the database so that it is destroyed first; the connection must have no query
    // left when it is removed.
    QSqlQuery query(sqlite.database());
    QVERIFY(query.exec("SELECT (SELECT COUNT(*) FROM EMPRESA), (SELECT COUNT(*) FROM FILIAL), "
                       "(SELECT COUNT(*) FROM CENTCUST), (SELECT COUNT(*) FROM OPERADOR)"));
    QVERIFY(query.next());
    // The counts of EMPRESA and OPERADOR are exact, so a row added to either in the seed means a
    // change here. FILIAL and CENTCUST need only hold something.
    QCOMPARE(query.value(0).toInt(), 5);
    QVERIFY(query.value(1).toInt() > 0);
    QVERIFY(query.value(2).toInt() > 0);
    QCOMPARE(query.value(3).toInt(), 2);

    // Foreign keys hold on the helper's connection.
    QVERIFY(
        !query.exec("INSERT INTO OPERADOR_EMPRESA (CDOPERADOR, CDEMPRESA) VALUES ('ANA', '99')"));
}

void tst_SqlScript::bareSchemaIsEmpty()
{
    testsupport::SqliteTestDatabase sqlite(testsupport::SqliteTestDatabase::Content::Schema);
    QVERIFY2(sqlite.isValid(), qPrintable(sqlite.errorString()));
    QSqlQuery query(sqlite.database());
    // The query must succeed as well as count 0: the table has to exist, but without rows.
    QVERIFY(query.exec("SELECT COUNT(*) FROM EMPRESA"));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toInt(), 0);
}

// Qt's SQL drivers need a core application object, though no GUI.
QTEST_GUILESS_MAIN(tst_SqlScript)
#include "tst_sqlscript.moc"
