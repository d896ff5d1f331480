#include "ReportFixtures.h"

#include "qr/CsvWriter.h"
#include "qr/ReportError.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sys/mount.h>
#include <sys/resource.h>

#include <csignal>
#include <utility>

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

    // Texts a spreadsheet would run as formulas, and control characters, from a report grouped by
    // cost centre: read back, every text is data, every amount a number, and every row says
    // which centre it belongs to.
    void cellsAreDataAndEveryRowNamesItsGroup()
    {
        qr::ReportDefinition report = qrtest::expensesByCompany();
        report.groups = {qr::ReportGroup{QStringLiteral("CENTRO"),
                                         QStringLiteral("Centro de Custo"),
                                         qr::FieldFormat::Text,
                                         {},
                                         QStringLiteral("CDCENTCUST")}};
        const QStringList histories{QStringLiteral("=HYPERLINK(\"http://x\")"),
                                    QStringLiteral("+55 11 5555-0000"),
                                    QStringLiteral("-2+3"),
                                    QStringLiteral("@SUM(A1:A9)"),
                                    QStringLiteral("\t=1+1"),
                                    QStringLiteral("\r=1+1"),
                                    QStringLiteral("nul") + QChar(0) + QStringLiteral("\x01ok"),
                                    QStringLiteral("duas\nlinhas")};
        const QStringList written{QStringLiteral("'=HYPERLINK(\"http://x\")"),
                                  QStringLiteral("'+55 11 5555-0000"),
                                  QStringLiteral("'-2+3"),
                                  QStringLiteral("'@SUM(A1:A9)"),
                                  QStringLiteral("' =1+1"),
                                  QStringLiteral("'=1+1"),
                                  QStringLiteral("nulok"),
                                  QStringLiteral("duas\nlinhas")};
        const QString path = folder_.filePath("formulas.csv");
        {
            qr::CsvWriter csv(report, path);
            csv.begin(qrtest::expenseFields() + QStringList{"CENTRO", "CDCENTCUST"});
            for (qsizetype i = 0; i < histories.size(); ++i) {
                const bool second = i >= 4;
                csv.row(expenseRow(i == 0 ? QStringLiteral("-1") : QStringLiteral("01"),
                                   {2024, 1, 5}, histories[i], i % 2 ? -1234.5 : 10.0) +
                        QVariantList{second ? "0300 - Comercial" : "0200 - Administrativo",
                                     second ? "0300" : "0200"});
            }
            csv.end();
        }

        const QList<QStringList> rows = readCsv(path);
        QCOMPARE(rows.size(), histories.size() + 1);
        QCOMPARE(rows.first(),
                 (QStringList{"Centro de Custo (código)", "Centro de Custo", "Empresa",
                              "Vencimento", "Histórico", "Valor líquido"}));
        static const QRegularExpression number(QStringLiteral("^-?\\d+,\\d\\d$"));
        for (qsizetype i = 1; i < rows.size(); ++i) {
            const QStringList& row = rows[i];
            QCOMPARE(row.size(), 6);
            QCOMPARE(row.mid(0, 2), i <= 4 ? (QStringList{"0200", "Administrativo"})
                                           : (QStringList{"0300", "Comercial"}));
            QCOMPARE(row[4], written[i - 1]);
            QCOMPARE(row[5], i % 2 ? QStringLiteral("10,00") : QStringLiteral("-1234,50"));
            for (const QString& cell : row) {
                QVERIFY2(
                    !cell.contains(QRegularExpression(QStringLiteral("[\\x00-\\x09\\x0b-\\x1f]"))),
                    qPrintable(cell));
                const bool formula = !cell.isEmpty() && QStringLiteral("=+-@").contains(cell[0]);
                QVERIFY2(!formula || number.match(cell).hasMatch(), qPrintable(cell));
            }
        }
        QCOMPARE(rows[1][2], QStringLiteral("'-1")); // a code stays text, its zeros with it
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
    // The cells of a CSV file as a spreadsheet reads it: ';' between cells, quotes as RFC 4180.
    static QList<QStringList> readCsv(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QString text = QString::fromUtf8(file.readAll());
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        QList<QStringList> rows;
        QStringList row;
        QString cell;
        bool inQuotes = false;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (inQuotes) {
                if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"')
                    cell += text[++i];
                else if (c == u'"')
                    inQuotes = false;
                else
                    cell += c;
            } else if (c == u'"') {
                inQuotes = true;
            } else if (c == u';') {
                row << std::exchange(cell, QString());
            } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
                ++i;
                row << std::exchange(cell, QString());
                rows << std::exchange(row, QStringList());
            } else {
                cell += c;
            }
        }
        return rows;
    }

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
