#include "ReportFixtures.h"

#include "qr/CsvWriter.h"
#include "qr/ReportError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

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

private:
    QTemporaryDir folder_;
};

QTEST_GUILESS_MAIN(TestCsvWriter)
#include "tst_csvwriter.moc"
