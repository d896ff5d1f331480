#include "ReportFixtures.h"

#include "qr/CsvWriter.h"
#include "qr/ReportError.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sys/mount.h>
#include <sys/resource.h>

#include <csignal>

using qrtest::expenseRow;

class TestCsvWriter : public QObject {
    Q_OBJECT

private slots:
    void init() { QVERIFY(folder_.isValid()); }

    void writesExactlyThisFile()
    {
        const QString path = folder_.filePath("despesas.csv");
        qr::CsvWriter csv(qrtest::expensesByCompany(), path);
        csv.begin(qrtest::expenseFields());
        csv.row(expenseRow("01", {2024, 1, 5}, "Aluguel", 1234.56));
        csv.row(expenseRow("01", {2024, 1, 10}, "Água; esgoto", -0.5));
        csv.row(expenseRow("02", {2024, 2, 29}, "Nota \"fria\"\nsegunda linha", QVariant()));
        csv.end();

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray expected = "\xEF\xBB\xBF"
                                    "Empresa;Vencimento;Histórico;Valor líquido\r\n"
                                    "01;05/01/2024;Aluguel;1234,56\r\n"
                                    "01;10/01/2024;\"Água; esgoto\";-0,50\r\n"
                                    "02;29/02/2024;\"Nota \"\"fria\"\"\nsegunda linha\";\r\n";
        QCOMPARE(file.readAll(), expected);
    }

    void quotesOnlyWhatNeedsIt_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain") << "Aluguel, sala 2"
                               << "Aluguel, sala 2";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("semicolon") << "a;b"
                                   << "\"a;b\"";
        QTest::newRow("quote") << "12\" tela"
                               << "\"12\"\" tela\"";
        QTest::newRow("carriage return") << "a\rb"
                                         << "\"a\rb\"";
        QTest::newRow("line feed") << "a\nb"
                                   << "\"a\nb\"";
    }

    void quotesOnlyWhatNeedsIt()
    {
        QFETCH(QString, field);
        QFETCH(QString, written);
        QCOMPARE(qr::CsvWriter::quoted(field), written);
    }

    void unfinishedFileLeavesTheOldOneAlone()
    {
        const QString path = folder_.filePath("despesas.csv");
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("anterior");
        old.close();
        {
            qr::CsvWriter csv(qrtest::expensesByCompany(), path);
            csv.begin(qrtest::expenseFields());
            csv.row(expenseRow("01", {2024, 1, 5}, "Aluguel", 1));
        }
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("anterior"));
        QCOMPARE(QDir(folder_.path()).entryList(QDir::Files), QStringList{"despesas.csv"});
    }

    void unwritableTargetIsReported()
    {
        const QString path = folder_.filePath("no/such/folder/despesas.csv");
        qr::CsvWriter csv(qrtest::expensesByCompany(), path);
        try {
            csv.begin(qrtest::expenseFields());
            QFAIL("a file in a missing folder was opened");
        } catch (const qr::ReportError& error) {
            QVERIFY2(error.message().startsWith("Não foi possível gravar o arquivo"),
                     qPrintable(error.message()));
            QVERIFY(error.message().contains("despesas.csv"));
        }
    }

    // A full disk: a file system of 64 KiB of its own (mounting needs root, else skipped). Qt
    // told the commit's failed flush as "Unknown error".
    void aFullDiskIsToldSo()
    {
        QTemporaryDir tiny;
        const QByteArray where = QFile::encodeName(tiny.path());
        if (::mount("tmpfs", where.constData(), "tmpfs", 0, "size=64k") != 0)
            QSKIP("no tmpfs can be mounted here (the test needs root)");
        const auto unmount = qScopeGuard([&] { ::umount2(where.constData(), MNT_DETACH); });
        const QString path = QDir(tiny.path()).filePath("despesas.csv");
        QCOMPARE(failureWriting(path, 20000), QStringLiteral("Não foi possível gravar o arquivo %1 "
                                                             "(não há espaço livre no disco).")
                                                  .arg(path));
        QCOMPARE(QDir(tiny.path()).entryList(QDir::Files), QStringList());
    }

    // A file larger than the process may write (RLIMIT_FSIZE), which needs no root.
    void aFileOverTheSizeLimitIsToldSo()
    {
        const QString path = folder_.filePath("grande.csv");
        rlimit before{};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &before), 0);
        const auto signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = before;
        small.rlim_cur = 64 * 1024;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        const QString message = failureWriting(path, 20000);
        ::setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, signal);
        QCOMPARE(message,
                 QStringLiteral("Não foi possível gravar o arquivo %1 (o arquivo passou do "
                                "tamanho que o sistema permite).")
                     .arg(path));
        QVERIFY(!QFile::exists(path));
    }

private:
    // The message of the failure that writing that many rows meets; empty when none.
    static QString failureWriting(const QString& path, int rows)
    {
        try {
            qr::CsvWriter csv(qrtest::expensesByCompany(), path);
            csv.begin(qrtest::expenseFields());
            for (int i = 0; i < rows; ++i)
                csv.row(expenseRow("01", {2024, 1, 5}, "Aluguel do galpão da filial", 1234.56));
            csv.end();
        } catch (const qr::ReportError& error) {
            return error.message();
        }
        return {};
    }

    QTemporaryDir folder_;
};

QTEST_GUILESS_MAIN(TestCsvWriter)
#include "tst_csvwriter.moc"
