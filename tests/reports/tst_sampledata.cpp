// The sample-data generator: the same data for the same seed, exactly the shares asked for, each
// title's shares adding up to it, the operators' rights, and a SQLite file that is either whole
// or not there.

#include "SampleDatabase.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// Opens a SQLite file for reading and closes it again when done.
class Reader {
public:
    // The connection name is built from the path, so readers on different files can be open side
    // by side. Two live readers on the same file would share one name, and the second addDatabase
    // would replace the connection of the first.
    explicit Reader(const QString& file) : name_(QStringLiteral("reader-") + file)
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        database.setDatabaseName(file);
        // Read-only keeps SQLite from creating an empty database when the file is absent, which
        // would spoil a later check that nothing was left behind.
        database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        database.open();
    }
    ~Reader()
    {
        // The false argument stops database() from opening a connection that is closed. The handle
        // it returns is gone by the end of the statement, so removeDatabase() finds the connection
        // unused.
        QSqlDatabase::database(name_, false).close();
        QSqlDatabase::removeDatabase(name_);
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // Every row of the query, one text per row; a failure as the only row.
    QStringList rows(const QString& sql) const
    {
        QSqlQuery query(QSqlDatabase::database(name_, false));
        if (!query.exec(sql))
            return {QStringLiteral("error: ") + query.lastError().text()};
        QStringList result;
        const int columns = query.record().count();
        while (query.next()) {
            QStringList values;
            for (int i = 0; i < columns; ++i)
                values << query.value(i).toString();
            // A NULL turns into empty text here, so a query that must tell the two apart has to
            // select IS NULL itself. A row of two columns reads like "D|A".
            result << values.join(QLatin1Char('|'));
        }
        return result;
    }

    qint64 number(const QString& sql) const
    {
        const QStringList result = rows(sql);
        return result.size() == 1 ? result.first().toLongLong() : -1;
    }

private:
    QString name_;
};

// Compares databases by their rows and not by the bytes of the files, which can differ in page
// layout for the same data. The tables come in a fixed order and the rows sorted by their first
// two columns. The newline after each row keeps the rows "ab", "c" apart from "a", "bc".
QByteArray contentHash(const QString& file)
{
    const Reader reader(file);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const char* table : {"EMPRESA", "FILIAL", "CENTCUST", "OPERADOR", "OPERADOR_EMPRESA",
                              "OPERADOR_FILIAL", "TITULO", "RATEIO"})
        for (const QString& row :
             reader.rows(QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2").arg(table)))
            hash.addData(row.toUtf8() + '\n');
    return hash.result().toHex();
}

} // namespace

// Each test writes files of its own name into one temporary folder, so no test relies on what
// another left there or on the order in which they run.
class TestSampleData : public QObject {
    Q_OBJECT

private slots:
    void sameSeedSameData()
    {
        const QString first = folder_.filePath("a.sqlite");
        const QString second = folder_.filePath("b.sqlite");
        const QString other = folder_.filePath("c.sqlite");
        sampledata::SampleDatabase::createSqliteFile(first, 3000, 42);
        sampledata::SampleDatabase::createSqliteFile(second, 3000, 42);
        // The size stays at 3000 and only the seed moves from 42 to 43, so a difference in content
        // can come from nothing but the seed.
        sampledata::SampleDatabase::createSqliteFile(other, 3000, 43);
        QCOMPARE(contentHash(first), contentHash(second));
        QVERIFY(contentHash(first) != contentHash(other));
    }

    void exactlyTheSharesAskedFor_data()
    {
        QTest::addColumn<qint64>("shares");
        QTest::newRow("none") << qint64(0);
        QTest::newRow("one") << qint64(1);
        // A title takes at most four shares, so seven need at least two titles, for example 4 and
        // 3, and the last one has to stop where the count runs out.
        QTest::newRow("a title's worth cut short") << qint64(7);
        QTest::newRow("thousands") << qint64(5000);
    }

    void exactlyTheSharesAskedFor()
    {
        QFETCH(qint64, shares);
        // The data rows share this file name, so each later row also replaces the database of the
        // row before it.
        const QString file = folder_.filePath("rows.sqlite");
        const sampledata::Counts counts =
            sampledata::SampleDatabase::createSqliteFile(file, shares, 7);
        const Reader reader(file);
        QCOMPARE(counts.shares, shares);
        QCOMPARE(reader.number("SELECT COUNT(*) FROM RATEIO"), shares);
        // The number of titles follows from how the shares fall and is not known beforehand, so
        // the count the generator returned is held against the table.
        QCOMPARE(reader.number("SELECT COUNT(*) FROM TITULO"), counts.titles);
        // Every title has one to four shares.
        QCOMPARE(reader.number("SELECT COUNT(*) FROM TITULO T WHERE (SELECT COUNT(*) FROM RATEIO "
                               "R WHERE R.IDTITULO = T.IDTITULO) NOT BETWEEN 1 AND 4"),
                 qint64(0));
    }

    // To the cent and to the hundredth of a percent, with SQLite's own arithmetic in cents.
    void sharesAddUpToTheirTitle()
    {
        const QString file = folder_.filePath("sums.sqlite");
        sampledata::SampleDatabase::createSqliteFile(file, 5000, 11);
        const Reader reader(file);
        // The query selects only titles that break a rule, so the right answer is an empty list,
        // and a failing query would show up as a row. Amounts are rounded to whole cents before
        // they are summed, because sums of floating-point decimals can miss by a tiny fraction.
        // Percentages of 33.33, 33.33 and 33.34 become 3333 + 3333 + 3334 = 10000. The last
        // condition demands that every share is above zero.
        QCOMPARE(reader.rows("SELECT T.IDTITULO, ROUND(T.VLLIQUIDO * 100), "
                             "SUM(ROUND(R.VLRATEIO * 100)), SUM(ROUND(R.PCRATEIO * 100)) "
                             "FROM TITULO T JOIN RATEIO R ON R.IDTITULO = T.IDTITULO "
                             "GROUP BY T.IDTITULO, T.VLLIQUIDO "
                             "HAVING ROUND(T.VLLIQUIDO * 100) <> SUM(ROUND(R.VLRATEIO * 100)) "
                             "    OR SUM(ROUND(R.PCRATEIO * 100)) <> 10000 "
                             "    OR MIN(R.VLRATEIO) <= 0"),
                 QStringList{});
        // Dates in year-month-day form sort as text in date order, so MIN and MAX give the first
        // and last due date. The data must reach both ends of the two years.
        QCOMPARE(reader.rows("SELECT MIN(DTVENC), MAX(DTVENC) FROM TITULO"),
                 QStringList{"2024-01-01|2025-12-31"});
        // Both kinds, every status, and only receivables discounted.
        QCOMPARE(reader.rows("SELECT DISTINCT TPTITULO, STATUS FROM TITULO ORDER BY 1, 2"),
                 (QStringList{"D|A", "D|B", "D|P", "R|A", "R|B", "R|D", "R|P"}));
    }

    void operatorsAndTheirRights()
    {
        const QString file = folder_.filePath("operators.sqlite");
        sampledata::SampleDatabase::createSqliteFile(file, 10, 1);
        const Reader reader(file);
        // SQLite gives 1 for a true IS NULL. "ANA|N|1|0|1" therefore reads: flag N, no password
        // hash, no failed attempts, and NRLIBERASENHA null.
        QCOMPARE(reader.rows("SELECT CDOPERADOR, FLMODUFILI, DSSENHAHASH IS NULL, NRFALHASENHA, "
                             "NRLIBERASENHA IS NULL FROM OPERADOR ORDER BY 1"),
                 (QStringList{"ANA|N|1|0|1", "JOAO|S|1|0|1"}));
        QCOMPARE(reader.rows("SELECT CDEMPRESA FROM OPERADOR_EMPRESA WHERE CDOPERADOR = 'JOAO' "
                             "ORDER BY 1"),
                 (QStringList{"02", "04"}));
        QCOMPARE(reader.rows("SELECT CDFILIAL FROM OPERADOR_FILIAL WHERE CDOPERADOR = 'JOAO'"),
                 QStringList{"0002"});
        // Counts the companies ANA has no right to. Zero means she has them all, and the check
        // holds however many companies the generator makes.
        QCOMPARE(reader.rows("SELECT COUNT(*) FROM EMPRESA E WHERE NOT EXISTS (SELECT 1 FROM "
                             "OPERADOR_EMPRESA O WHERE O.CDOPERADOR = 'ANA' AND O.CDEMPRESA = "
                             "E.CDEMPRESA)"),
                 QStringList{"0"});
        // The accented letters show that text passes through the generator and the database
        // unharmed.
        QCOMPARE(reader.rows("SELECT NMEMPRESA FROM EMPRESA WHERE CDEMPRESA = '02'"),
                 QStringList{"Indústria Não-Ferrosos S/A"});
    }

    void fileIsReplacedWhole()
    {
        const QString file = folder_.filePath("replaced.sqlite");
        sampledata::SampleDatabase::createSqliteFile(file, 100, 1);
        // The second run is smaller on purpose: rows added to the old file would count 120, an old
        // file left in place 100, and only a full replacement gives 20.
        sampledata::SampleDatabase::createSqliteFile(file, 20, 1);
        QCOMPARE(Reader(file).number("SELECT COUNT(*) FROM RATEIO"), qint64(20));
        QVERIFY(!QFile::exists(file + ".partial"));
    }

    // Readers and a writer at once: WAL mode, kept with the file. The database, and the -wal and
    // -shm files a connection makes beside it, are their owner's alone whatever the umask.
    void theFileIsInWalModeAndItsOwnersAlone()
    {
        const QString file = folder_.filePath("wal.sqlite");
        // With the umask at zero, nothing but the generator's own choice of mode can keep group
        // and others out. The umask belongs to the whole process, so it is put back directly after
        // the call.
        const mode_t before = ::umask(0);
        sampledata::SampleDatabase::createSqliteFile(file, 10, 1);
        ::umask(before);
        const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
        // QFile::permissions() also reports what the current user may do, in separate flags. This
        // mask leaves those out, so the comparison sees only the owner, group and other bits.
        const auto everyone = ownerOnly | QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther |
                              QFile::WriteOther | QFile::ExeOwner | QFile::ExeGroup |
                              QFile::ExeOther;
        QCOMPARE(QFile::permissions(file) & everyone, ownerOnly);

        const QString name = QStringLiteral("wal-writer");
        {
            // The inner block ends the life of both the connection object and the query before
            // removeDatabase(), which must not be called while either still uses the connection.
            QSqlDatabase writer = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            writer.setDatabaseName(file);
            QVERIFY(writer.open());
            QSqlQuery query(writer);
            QVERIFY(query.exec("PRAGMA journal_mode") && query.next());
            QCOMPARE(query.value(0).toString(), QStringLiteral("wal"));
            // Setting a column to itself changes no data but is still a write, and that makes
            // SQLite put the -wal and -shm files in place.
            QVERIFY(query.exec("UPDATE EMPRESA SET NMEMPRESA = NMEMPRESA"));
            // This has to happen while the writer is open, because the last connection to close
            // normally removes both files.
            for (const char* suffix : {"-wal", "-shm"}) {
                QVERIFY2(QFile::exists(file + suffix), suffix);
                QCOMPARE(QFile::permissions(file + suffix) & everyone, ownerOnly);
            }
            query.finish();
            writer.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    void missingFolderLeavesNothing()
    {
        // The folder "nenhuma" is not created anywhere in this test, so the generator cannot place
        // its file and has to throw.
        const QString file = folder_.filePath("nenhuma/amostra.sqlite");
        QVERIFY_THROWS_EXCEPTION(sampledata::SampleDataError,
                                 sampledata::SampleDatabase::createSqliteFile(file, 10, 1));
        QVERIFY(!QFile::exists(file));
        QVERIFY(!QFile::exists(file + ".partial"));
    }

private:
    // Deletes the folder and the databases in it when the test object goes.
    QTemporaryDir folder_;
};

// Runs with a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestSampleData)
#include "tst_sampledata.moc"
