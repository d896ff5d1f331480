// Forward-only queries on SQLite read their rows through SQLite's own interface; everything they
// give must be what Qt's driver gives for the same query and values (the client cursor still
// reads through it), so the reports cannot tell the two apart.

#include "db/EDatabaseError.h"
#include "db/TSqlQuery.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using db::TSqlQuery;
using rtl::AnsiString;
using rtl::AnsiStringList;

namespace {

// Queries, helper and cleanup reach the database by this name; Qt's default connection is not
// used.
const QString kConnection = QStringLiteral("tst_sqlitecursor");

// Empty lines survive the split, so joining the lines with line feeds gives the same text back.
AnsiStringList linesOf(const QString& sql)
{
    AnsiStringList lines;
    for (const QString& line : sql.split(u'\n'))
        lines.append(AnsiString::fromUnicode(line));
    return lines;
}

// A value as a comparable line: its type, whether it is null, and what it holds.
QString describe(const QVariant& value)
{
    // Blobs are shown as hex, since their bytes need not be valid text, and doubles with 17
    // digits, enough to tell any two different values apart.
    QString held;
    if (value.typeId() == QMetaType::QByteArray)
        held = QString::fromLatin1(value.toByteArray().toHex());
    else if (value.typeId() == QMetaType::Double)
        held = QString::number(value.toDouble(), 'g', 17);
    else
        held = value.toString();
    // The held text goes in with the last arg call, together with the marker before it, so a
    // percent sign followed by a digit in the data is not taken for a place marker. The no-text
    // marker separates a null string from an empty one.
    return QStringLiteral("%1 %2 %3 [%4]")
        .arg(QString::fromLatin1(value.metaType().name()))
        .arg(value.isNull() ? "null" : "value")
        .arg(value.toString().isNull() ? "no-text" : "text", held);
}

// Every row of the query, each copied as it stood, then its columns.
QStringList readAll(TSqlQuery& query)
{
    query.Open();
    QList<QVariantList> rows;
    // Rows stay variants until the cursor has reached its end and become text only then. A value
    // that still pointed into the cursor's current row could thus show up as a difference.
    for (; !query.Eof(); query.Next())
        rows.append(query.RecordValues());
    QStringList lines;
    // The column definitions are read before Close, while the query still has its result.
    for (const db::TFieldDef& def : query.FieldDefs())
        lines << QStringLiteral("column %1 %2 %3")
                     .arg(def.Name.toUnicode())
                     .arg(def.DataType)
                     .arg(def.Size);
    for (const QVariantList& row : std::as_const(rows)) {
        QStringList cells;
        for (const QVariant& value : row)
            cells << describe(value);
        lines << cells.join(QStringLiteral(" | "));
    }
    query.Close();
    return lines;
}

} // namespace

// Qt Test calls init and cleanup around each test function and each of its data rows, so every run
// starts from the same four TITULO rows.
class tst_SqliteCursor : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void rowsAndValuesAreTheDriversOwn_data();
    void rowsAndValuesAreTheDriversOwn();
    void failuresBecomeDatabaseErrors_data();
    void failuresBecomeDatabaseErrors();
    void failureOnALaterRowKeepsTheRowsBefore();

private:
    void exec(const QString& sql);

    // Owns the directory of the database file; resetting it deletes both.
    std::unique_ptr<QTemporaryDir> directory_;
};

void tst_SqliteCursor::init()
{
    directory_ = std::make_unique<QTemporaryDir>();
    QVERIFY(directory_->isValid());
    // This handle is local, so it is gone by the time cleanup removes the connection. Qt warns
    // about, and may leak, a connection removed while handles or queries still use it.
    QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
    connection.setDatabaseName(directory_->filePath(QStringLiteral("test.sqlite")));
    QVERIFY2(connection.open(), qPrintable(connection.lastError().text()));
    exec("CREATE TABLE TITULO (IDTITULO INTEGER PRIMARY KEY, NRPARCELA INT, "
         "DSHISTORICO VARCHAR(60), DTVENC DATE, VLLIQUIDO NUMERIC(15, 2), PCRATEIO REAL, "
         "VLJUROS DOUBLE, BOPAGO BOOLEAN, IMANEXO BLOB, CDLIVRE)");
    // The rows cover NULLs, empty text, an empty blob and the largest 64-bit integer. CDLIVRE has
    // no declared type and holds a text, an integer, a real and a blob in turn, so its type has to
    // come from each value.
    exec("INSERT INTO TITULO VALUES "
         "(1, 1, 'Água e energia elétrica', '2024-01-31', 1234.56, 33.3333, 0.1, 1, x'00ff10', "
         "'livre'), "
         "(2, NULL, '', '2024-02-29', 100, 100, -2.5e-7, 0, x'', 7), "
         "(9223372036854775807, -2147483648, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 2.5), "
         "(4, 3, 'Ação ‘rápida’ — 50%', '2025-12-31', -0.01, 0.0001, 1e300, NULL, "
         "x'e9', x'41')");
}

void tst_SqliteCursor::cleanup()
{
    // The connection goes first, so that the file is closed before its directory is deleted.
    QSqlDatabase::removeDatabase(kConnection);
    directory_.reset();
}

void tst_SqliteCursor::exec(const QString& sql)
{
    QSqlQuery query(QSqlDatabase::database(kConnection));
    // QFAIL returns from this helper only; the caller goes on, although the test is already marked
    // as failed.
    if (!query.exec(sql))
        QFAIL(qPrintable(query.lastError().text()));
}

void tst_SqliteCursor::rowsAndValuesAreTheDriversOwn_data()
{
    QTest::addColumn<QString>("sql");

    QTest::newRow("every declared type") << "SELECT * FROM TITULO WHERE IDTITULO >= :INICIO "
                                            "ORDER BY IDTITULO";
    // :DATA occurs three times but is one parameter. The row whose DTVENC is NULL drops out, since
    // a comparison with NULL is not true, which leaves titles 1, 2 and 4.
    QTest::newRow("expressions and bound values")
        << "SELECT IDTITULO + 1 AS PROXIMO, DSHISTORICO || '!' AS \"TEXTO\", VLLIQUIDO * 2,\n"
           "       :TEXTO AS ECO_TEXTO, :NUMERO AS ECO_NUMERO, :VALOR AS ECO_VALOR,\n"
           "       :DATA AS ECO_DATA, :LOGICO AS ECO_LOGICO, :NULO AS ECO_NULO,\n"
           "       :VAZIO AS ECO_VAZIO, date(:DATA) AS DIA\n"
           "FROM TITULO WHERE IDTITULO >= :INICIO AND DTVENC <= date(:DATA) ORDER BY 1";
    // No title is below 1, so the columns must be described without a value to look at. CONTA is
    // the hard case, being an expression with no declared type.
    QTest::newRow("no row") << "SELECT IDTITULO, CDLIVRE, IDTITULO * :INICIO AS CONTA "
                               "FROM TITULO WHERE IDTITULO < :INICIO";
}

void tst_SqliteCursor::rowsAndValuesAreTheDriversOwn()
{
    QFETCH(QString, sql);

    QStringList read[2];
    // The flag doubles as the index: read[0] holds what the client cursor gave and read[1] what
    // the forward-only one gave.
    for (const bool forwardOnly : {false, true}) {
        TSqlQuery query;
        query.SetConnectionName(kConnection);
        query.SetSQL(linesOf(sql));
        query.setForwardOnly(forwardOnly);
        // The parameters exist because SetSQL has parsed the text. NULO matches no branch and is
        // left unset, which makes it the bound NULL.
        for (db::TParam& param : query.Params()) {
            const QString name = param.Name().toUnicode();
            if (name == u"INICIO")
                param.SetAsInteger(1);
            else if (name == u"TEXTO")
                param.SetAsString(AnsiString::fromUnicode(QStringLiteral("Conceição")));
            else if (name == u"NUMERO")
                param.SetAsInteger(-42);
            else if (name == u"VALOR")
                param.SetAsFloat(1234.5);
            else if (name == u"DATA")
                param.SetAsDateTime(rtl::TDateTime::fromDateTime(
                    QDateTime(QDate(2025, 12, 31), QTime(23, 59, 58, 7))));
            else if (name == u"LOGICO")
                param.SetAsBoolean(true);
            else if (name == u"VAZIO")
                param.SetAsString(AnsiString());
        }
        read[forwardOnly] = readAll(query);
    }
    QVERIFY(read[false].size() > 1 || sql.contains("<"));
    // The lines carry value types, null marks and column definitions, so a difference in any of
    // these fails, not just one in the content.
    QCOMPARE(read[true], read[false]);
}

void tst_SqliteCursor::failuresBecomeDatabaseErrors_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("reason");

    QTest::newRow("unknown table") << "SELECT * FROM NAO_EXISTE"
                                   << "no such table: NAO_EXISTE";
    QTest::newRow("syntax") << "SELEC IDTITULO FROM TITULO"
                            << "syntax error";
    // SQLite compiles one statement at a time and hands back the rest of the text, so a second
    // command has to be looked for. The row count at the end of the test shows that the DELETE did
    // not run.
    QTest::newRow("two statements") << "SELECT 1; DELETE FROM TITULO"
                                    << "mais de um comando";
    // The expression makes the smallest 64-bit integer, whose absolute value does not fit. SQLite
    // notices this while computing the row and not while compiling, so Open has to fetch the first
    // row to fail here.
    QTest::newRow("first row fails") << "SELECT abs(-9223372036854775807 - 1) FROM TITULO"
                                     << "integer overflow";
}

void tst_SqliteCursor::failuresBecomeDatabaseErrors()
{
    QFETCH(QString, sql);
    QFETCH(QString, reason);

    TSqlQuery query;
    query.setObjectName("qryTitulo");
    query.SetConnectionName(kConnection);
    query.SetSQL(linesOf(sql));
    query.setForwardOnly(true);
    try {
        query.Open();
        QFAIL("the query opened");
    } catch (const db::EDatabaseError& error) {
        QVERIFY2(error.message().startsWith("qryTitulo: Não foi possível"),
                 qPrintable(error.message()));
        QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
    }
    QVERIFY(!query.Active());
    // A query of Qt's own shows that the connection still works after the failure and that all
    // four rows are there.
    QSqlQuery count(QStringLiteral("SELECT COUNT(*) FROM TITULO"),
                    QSqlDatabase::database(kConnection));
    QVERIFY(count.next());
    QCOMPARE(count.value(0).toInt(), 4);
}

void tst_SqliteCursor::failureOnALaterRowKeepsTheRowsBefore()
{
    TSqlQuery query;
    query.setObjectName("qryTitulo");
    query.SetConnectionName(kConnection);
    // The CASE has no ELSE, so other rows get NULL and only title 4, third in this order, raises
    // the error.
    query.SetSQL(linesOf("SELECT IDTITULO, CASE WHEN IDTITULO = 4 THEN "
                         "abs(-9223372036854775807 - 1) END AS FALHA FROM TITULO ORDER BY 1"));
    query.setForwardOnly(true);
    query.Open();
    // Open has already placed the query on the first row; Next is needed only from the second on.
    QCOMPARE(query.ColumnValue(0).toLongLong(), 1);
    query.Next();
    QCOMPARE(query.ColumnValue(0).toLongLong(), 2);
    try {
        query.Next();
        QFAIL("the failing row was read");
    } catch (const db::EDatabaseError& error) {
        QVERIFY2(error.message().contains("integer overflow"), qPrintable(error.message()));
    }
    // The failed step leaves row 2 current and Eof false, so an error cannot be mistaken for the
    // regular end of the rows.
    QCOMPARE(query.ColumnValue(0).toLongLong(), 2);
    QVERIFY(!query.Eof());
}

// The core application object is needed because Qt loads the SQLite driver as a plugin.
QTEST_GUILESS_MAIN(tst_SqliteCursor)
#include "tst_sqlitecursor.moc"
