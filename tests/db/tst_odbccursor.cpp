// The forward-only cursor through ODBC (db::OdbcCursor) on the PostgreSQL server of the `odbc`
// fixture, against Qt's ODBC driver on the same connection: the same columns and values (NULLs,
// every type the reports read, texts past their bound buffers), parameters bound alike, failures
// told in the driver's words, a cancel that the server obeys, and rows from a cursor on the
// server whether or not the data source asks for one.
#include "PostgresTestServer.h"

#include "db/OdbcCursor.h"
#include "db/StatementCanceller.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QThread>

#include <atomic>

namespace {

// Every type the reports read, NULL in every third row, over more rows than one block holds.
const QString kEveryType = QStringLiteral(
    "SELECT g AS id, CAST(g AS SMALLINT) AS small, CAST(g AS BIGINT) * 100000 AS big,"
    "       CASE WHEN g % 3 = 0 THEN NULL ELSE CAST(g AS NUMERIC(15, 2)) / 7 END AS amount,"
    "       CASE WHEN g % 3 = 0 THEN NULL ELSE CAST(CAST(g AS NUMERIC) / 3 AS NUMERIC(9, 4)) END"
    "         AS share,"
    "       CAST(g AS DOUBLE PRECISION) / 9 AS ratio, CAST(g AS REAL) / 4 AS quarter,"
    "       CASE WHEN g % 3 = 1 THEN NULL ELSE DATE '2024-02-29' + g END AS due,"
    "       TIMESTAMP '2024-12-31 23:59:58.123' + g * INTERVAL '1 minute' AS stamp,"
    "       CASE WHEN g % 3 = 2 THEN NULL ELSE 'Ação nº ' || g || ' – € ½' END AS history,"
    "       CAST('C' || g AS VARCHAR(10)) AS code, CAST('x' AS CHAR(3)) AS fixed,"
    "       CASE WHEN g % 3 = 0 THEN NULL ELSE CAST(g AS INTEGER) END AS maybe,"
    "       '' AS empty, COUNT(*) OVER () AS total"
    "  FROM generate_series(1, 1234) AS g ORDER BY g");

QString describe(const QVariant& value)
{
    return QStringLiteral("%1%2 %3").arg(
        QString::fromLatin1(value.typeName() ? value.typeName() : "invalid"),
        value.isNull() ? QStringLiteral(" null") : QString(), value.toString());
}

QString describe(const QSqlRecord& record)
{
    QStringList fields;
    for (int column = 0; column < record.count(); ++column)
        fields << record.fieldName(column) + u':' + record.field(column).metaType().name() + u':' +
                      QString::number(record.field(column).length());
    return fields.join(u' ');
}

// The rows Qt's driver reads, each cell described.
QStringList driverRows(const QSqlDatabase& connection, const QString& sql,
                       const QVariantList& values, QString& columns)
{
    QSqlQuery query(connection);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        return {QStringLiteral("prepare: ") + query.lastError().text()};
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        return {QStringLiteral("exec: ") + query.lastError().text()};
    columns = describe(query.record());
    QStringList rows;
    while (query.next()) {
        QStringList cells;
        for (int column = 0; column < query.record().count(); ++column)
            cells << describe(query.value(column));
        rows << cells.join(u'|');
    }
    return rows;
}

QStringList cursorRows(const QSqlDatabase& connection, const QString& sql,
                       const QVariantList& values, QString& columns, int rowsPerFetch)
{
    db::OdbcCursor cursor(connection, rowsPerFetch);
    if (!cursor.prepare(sql) || !cursor.bind(values) || !cursor.execute())
        return {QStringLiteral("failed: ") + cursor.error().text()};
    columns = describe(cursor.record());
    QStringList rows;
    QVariantList row;
    while (cursor.next(row)) {
        QStringList cells;
        for (const QVariant& value : row)
            cells << describe(value);
        rows << cells.join(u'|');
    }
    if (cursor.failed())
        rows << QStringLiteral("failed: ") + cursor.error().text();
    return rows;
}

} // namespace

class tst_OdbcCursor : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void rowsAndValuesAreTheDriversOwn_data();
    void rowsAndValuesAreTheDriversOwn();
    void failuresAreToldInTheDriversWords_data();
    void failuresAreToldInTheDriversWords();
    void aFailureOnALaterBlockKeepsTheRowsBefore();
    void cancelStopsTheStatementOnTheServer();
    void rowsComeFromAServerCursorWhateverTheDataSourceSays_data();
    void rowsComeFromAServerCursorWhateverTheDataSourceSays();

private:
    QSqlDatabase connect(const QString& name, const QString& source);

    testsupport::PostgresTestServer server_;
    QSqlDatabase connection_;
};

QSqlDatabase tst_OdbcCursor::connect(const QString& name, const QString& source)
{
    QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
    connection.setDatabaseName(source);
    connection.setUserName(server_.userName());
    connection.setPassword(server_.password());
    connection.open();
    return connection;
}

void tst_OdbcCursor::initTestCase()
{
    QVERIFY2(server_.isValid(), qPrintable(server_.errorString()));
    connection_ = connect(QStringLiteral("cursor"), server_.dataSourceName());
    QVERIFY2(connection_.isOpen(), qPrintable(connection_.lastError().text()));
    QVERIFY(db::OdbcCursor::handleOf(connection_));
}

void tst_OdbcCursor::cleanupTestCase()
{
    connection_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("cursor"));
}

void tst_OdbcCursor::rowsAndValuesAreTheDriversOwn_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<int>("rowsPerFetch");
    QTest::addColumn<int>("rows");

    QTest::newRow("every type, blocks of 500") << kEveryType << QVariantList() << 500 << 1234;
    QTest::newRow("every type, a row at a time") << kEveryType << QVariantList() << 1 << 1234;
    // Longer than the buffer bound for them, in some rows of a block and not in others: each
    // read whole, in the text's own characters.
    QTest::newRow("texts longer than their buffers")
        << QStringLiteral("SELECT g, CASE WHEN g % 4 = 0 THEN repeat('Ação € ', 100 * g) "
                          "ELSE 'curto' END AS long, CAST(repeat('y', g) AS VARCHAR(5000)) AS "
                          "wide, g * 2 AS after FROM generate_series(1, 40) AS g ORDER BY g")
        << QVariantList() << 16 << 40;
    // A declared cursor's values reach the server as the driver writes them into the statement,
    // so each takes its type from the query: the reports cast every one.
    QTest::newRow("parameters")
        << QStringLiteral("SELECT CAST(? AS VARCHAR(40)) AS text, CAST(? AS DATE) AS day, "
                          "CAST(? AS TIMESTAMP) AS stamp, CAST(? AS INTEGER) + 1 AS number, "
                          "CAST(? AS DOUBLE PRECISION) * 2 AS real, "
                          "CAST(? AS VARCHAR(10)) AS nothing, CAST(? AS TEXT) AS long, "
                          "CAST(? AS DATE) AS noday")
        << QVariantList{QStringLiteral("Conceição – € ½"),
                        QDateTime(QDate(2024, 2, 29), QTime(0, 0)),
                        QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59, 250)),
                        41,
                        2.25,
                        QVariant(QMetaType::fromType<QString>()),
                        QString(300, u'ç'),
                        QVariant(QMetaType::fromType<QDateTime>())}
        << 500 << 1;
    QTest::newRow("no rows") << QStringLiteral("SELECT 1 AS one, 'a' AS two WHERE 1 = 0")
                             << QVariantList() << 500 << 0;
}

void tst_OdbcCursor::rowsAndValuesAreTheDriversOwn()
{
    QFETCH(QString, sql);
    QFETCH(QVariantList, values);
    QFETCH(int, rowsPerFetch);
    QFETCH(int, rows);
    QString driverColumns;
    QString cursorColumns;
    const QStringList expected = driverRows(connection_, sql, values, driverColumns);
    const QStringList read = cursorRows(connection_, sql, values, cursorColumns, rowsPerFetch);
    QCOMPARE(expected.size(), rows);
    QCOMPARE(cursorColumns, driverColumns);
    QCOMPARE(read.size(), expected.size());
    for (int row = 0; row < read.size(); ++row)
        QCOMPARE(read[row], expected[row]);
}

void tst_OdbcCursor::failuresAreToldInTheDriversWords_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QString>("words");

    QTest::newRow("no such table") << QStringLiteral("SELECT * FROM NAO_EXISTE") << QVariantList()
                                   << QStringLiteral("nao_existe");
    QTest::newRow("syntax") << QStringLiteral("SELEC 1") << QVariantList()
                            << QStringLiteral("syntax error");
    // The database holds Windows-1252: a text it cannot hold is refused, never turned into '?'.
    QTest::newRow("text Windows-1252 cannot hold")
        << QStringLiteral("SELECT CAST(? AS VARCHAR(20)) = 'x'")
        << QVariantList{QStringLiteral("Ωμέγα 日本")} << QStringLiteral("WIN1252");
    QTest::newRow("fewer values than placeholders")
        << QStringLiteral("SELECT CAST(? AS INTEGER), CAST(? AS INTEGER)") << QVariantList{1}
        << QStringLiteral("a consulta pede 2 valores e recebeu 1");
}

void tst_OdbcCursor::failuresAreToldInTheDriversWords()
{
    QFETCH(QString, sql);
    QFETCH(QVariantList, values);
    QFETCH(QString, words);
    db::OdbcCursor cursor(connection_);
    const bool ran = cursor.prepare(sql) && cursor.bind(values) && cursor.execute();
    QVERIFY(!ran);
    QVERIFY(cursor.failed());
    QVERIFY2(cursor.error().text().contains(words, Qt::CaseInsensitive),
             qPrintable(cursor.error().text()));
    QVariantList row;
    QVERIFY(!cursor.next(row));
    // The connection serves the next statement.
    QSqlQuery after(connection_);
    QVERIFY2(after.exec(QStringLiteral("SELECT 1")), qPrintable(after.lastError().text()));
}

void tst_OdbcCursor::aFailureOnALaterBlockKeepsTheRowsBefore()
{
    db::OdbcCursor cursor(connection_, 100);
    QVERIFY(cursor.prepare(
        QStringLiteral("SELECT g, 1 / (3000 - g) AS x FROM generate_series(1, 5000) AS g")));
    QVERIFY(cursor.bind({}));
    QVERIFY2(cursor.execute(), qPrintable(cursor.error().text()));
    QVariantList row;
    int rows = 0;
    while (cursor.next(row))
        QCOMPARE(row.value(0).toInt(), ++rows);
    QVERIFY(cursor.failed());
    QVERIFY2(cursor.error().text().contains(QStringLiteral("division by zero")),
             qPrintable(cursor.error().text()));
    QVERIFY2(rows >= 2000 && rows < 3000, qPrintable(QString::number(rows)));
}

// A statement that waits on its server (a long sleep, as a long sort before the first row) is
// cancelled from another thread: the server itself stops it, so the connection serves again.
void tst_OdbcCursor::cancelStopsTheStatementOnTheServer()
{
    QSqlDatabase watcher = connect(QStringLiteral("watcher"), server_.dataSourceName());
    QVERIFY2(watcher.isOpen(), qPrintable(watcher.lastError().text()));
    QString pid;
    {
        QSqlQuery own(connection_);
        QVERIFY(own.exec(QStringLiteral("SELECT pg_backend_pid()")) && own.next());
        pid = own.value(0).toString();
    }
    db::StatementCanceller canceller;
    canceller.watch(connection_);
    std::atomic<bool> ended = false;
    QString error;
    QElapsedTimer clock;
    std::unique_ptr<QThread> reader(QThread::create([&] {
        db::OdbcCursor cursor(connection_);
        if (cursor.prepare(QStringLiteral("SELECT pg_sleep(60), 1")) && cursor.bind({}) &&
            cursor.execute())
            error = QStringLiteral("not cancelled");
        else
            error = cursor.error().text();
        ended = true;
    }));
    reader->start();
    // Evidence that it runs: the server shows a statement of the connection active for a second
    // (the sleeping read; the cursor's declaration and its transaction's start take no time).
    QSqlQuery activity(watcher);
    const auto running = [&] {
        return activity.exec(
                   QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = ") + pid +
                   QStringLiteral(" AND state = 'active' AND "
                                  "clock_timestamp() - query_start > interval '1 second'")) &&
               activity.next() && activity.value(0).toInt() == 1;
    };
    QTRY_VERIFY_WITH_TIMEOUT(running(), 20000);
    clock.start();
    canceller.cancel();
    QTRY_VERIFY_WITH_TIMEOUT(ended.load(), 10000);
    reader->wait();
    canceller.forget();
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(error.contains(QStringLiteral("cancel"), Qt::CaseInsensitive), qPrintable(error));
    QVERIFY(!running());
    QSqlQuery after(connection_);
    QVERIFY2(after.exec(QStringLiteral("SELECT 1")) && after.next(),
             qPrintable(after.lastError().text()));
    activity = QSqlQuery();
    watcher = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("watcher"));
}

void tst_OdbcCursor::rowsComeFromAServerCursorWhateverTheDataSourceSays_data()
{
    QTest::addColumn<QString>("declareFetch");
    QTest::newRow("the data source asks for one") << QStringLiteral("UseDeclareFetch=1");
    QTest::newRow("the data source does not") << QStringLiteral("UseDeclareFetch=0");
}

// While the cursor has given its first row, the server holds an open cursor for the statement:
// the rows come a block at a time, not all into the client's memory first.
void tst_OdbcCursor::rowsComeFromAServerCursorWhateverTheDataSourceSays()
{
    QFETCH(QString, declareFetch);
    QString source = server_.connectionString();
    source.replace(QStringLiteral("UseDeclareFetch=1"), declareFetch);
    QSqlDatabase plain = connect(QStringLiteral("plain"), source);
    const auto removeConnection = qScopeGuard([&plain] {
        plain = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("plain"));
    });
    QVERIFY2(plain.isOpen(), qPrintable(plain.lastError().text()));
    // The server's open cursors, but the one of this question itself.
    const auto openCursors = [&plain] {
        QSqlQuery cursors(plain);
        if (!cursors.exec(QStringLiteral(
                "SELECT count(*) FROM pg_cursors WHERE statement NOT LIKE '%pg_cursors%'")) ||
            !cursors.next())
            return -1;
        return cursors.value(0).toInt();
    };
    {
        auto cursor = std::make_unique<db::OdbcCursor>(plain);
        QVERIFY(cursor->prepare(
            QStringLiteral("SELECT g, repeat('x', 50) FROM generate_series(1, 100000) AS g")));
        QVERIFY(cursor->bind({}));
        QVERIFY2(cursor->execute(), qPrintable(cursor->error().text()));
        QVariantList row;
        QVERIFY(cursor->next(row));
        QCOMPARE(openCursors(), 1);
        int rows = 1;
        while (cursor->next(row))
            ++rows;
        QVERIFY(!cursor->failed());
        QCOMPARE(rows, 100000);
    }
    // And the connection is given back as its data source had it: without, Qt's driver reads
    // the whole result at once again.
    QSqlQuery after(plain);
    QVERIFY(after.exec(QStringLiteral("SELECT g FROM generate_series(1, 10000) AS g")));
    QVERIFY(after.next());
    if (declareFetch.endsWith(u'0'))
        QCOMPARE(openCursors(), 0);
}

QTEST_GUILESS_MAIN(tst_OdbcCursor)
#include "tst_odbccursor.moc"
