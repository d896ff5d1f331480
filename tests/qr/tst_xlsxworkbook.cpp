// The spreadsheet file itself, read back through unzip: the heading block on every sheet, a
// sheet that fills going on in the next, a file left out when the workbook is not committed.
#include "XlsxReadBack.h"

#include "qr/ReportError.h"
#include "qr/XlsxPackageCheck.h"
#include "qr/XlsxWorkbook.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <memory>

namespace {

QList<qr::ReportColumn> twoColumns()
{
    return {{QStringLiteral("CDEMPRESA"), QStringLiteral("Empresa"), 20.0,
             qr::ColumnAlignment::Left, qr::FieldFormat::Text},
            {QStringLiteral("VLLIQUIDO"), QStringLiteral("Valor líquido"), 37.0,
             qr::ColumnAlignment::Right, qr::FieldFormat::Money}};
}

} // namespace

class TestXlsxWorkbook : public QObject {
    Q_OBJECT

private slots:
    // A folder of its own for each test, which sees every file in it.
    void init()
    {
        folder_ = std::make_unique<QTemporaryDir>();
        QVERIFY(folder_->isValid());
    }

    // A sheet of 8 rows: title, one filter line, a blank, the labels and 4 rows of data; the
    // ninth data row starts the third sheet.
    void aFullSheetGoesOnInTheNextWithTheHeadingAgain()
    {
        const QString path = folder_->filePath("limite.xlsx");
        qr::XlsxWorkbook workbook(path, QStringLiteral("Título"), {QStringLiteral("Empresas: 01")},
                                  twoColumns(), 8);
        for (int row = 1; row <= 9; ++row) {
            workbook.startRow(qr::XlsxWorkbook::RowKind::Detail);
            workbook.writeText(0, QStringLiteral("%1").arg(row, 2, 10, QLatin1Char('0')));
            workbook.writeNumber(1, row);
        }
        QCOMPARE(workbook.sheetCount(), 3);
        workbook.commit();

        QString error;
        const QList<qrtest::XlsxSheet> sheets = qrtest::readXlsx(path, &error);
        QVERIFY2(!sheets.isEmpty(), qPrintable(error));
        QCOMPARE(sheets.size(), 3);
        const QStringList firstCodes{"01", "05", "09"};
        for (qsizetype index = 0; index < sheets.size(); ++index) {
            const qrtest::XlsxSheet& sheet = sheets.at(index);
            QCOMPARE(sheet.name, QStringLiteral("Planilha%1").arg(index + 1));
            QCOMPARE(sheet.cells.value("A1").value, QStringLiteral("Título"));
            QVERIFY(sheet.cells.value("A1").bold);
            QCOMPARE(sheet.cells.value("A2").value, QStringLiteral("Empresas: 01"));
            QVERIFY(!sheet.cells.contains("A3"));
            QCOMPARE(sheet.cells.value("B4").value, QStringLiteral("Valor líquido"));
            QVERIFY(sheet.cells.value("B4").bold);
            QCOMPARE(sheet.frozenAt, QStringLiteral("A5"));
            QCOMPARE(sheet.cells.value("A5").value, firstCodes.at(index));
            QCOMPARE(sheet.lastRow, index < 2 ? 8 : 5);
            QCOMPARE(sheet.autoFilter, QStringLiteral("A4:B%1").arg(sheet.lastRow));
            // Printed on A4 in landscape, one page wide and as many high as it takes, the
            // heading block on every page and the page's number at its foot.
            QCOMPARE(sheet.page.orientation, QStringLiteral("landscape"));
            QCOMPARE(sheet.page.paperSize, 9);
            QVERIFY(sheet.page.fitToPage);
            QCOMPARE(sheet.page.fitToWidth, 1);
            QCOMPARE(sheet.page.fitToHeight, 0);
            QCOMPARE(sheet.page.footer, QStringLiteral("&CPágina &P de &N"));
            QCOMPARE(sheet.page.printTitles, QStringLiteral("Planilha%1!$1:$4").arg(index + 1));
        }
    }

    // The format's own limit: row 1,048,576 is the first sheet's last.
    // Each column as wide as its label (and the filter's button) or its longest text or number,
    // within bounds; a text told to run on over the empty cells beside it widens none.
    void columnsFitTheirTexts()
    {
        const QString path = folder_->filePath("larguras.xlsx");
        QList<qr::ReportColumn> columns = twoColumns();
        columns.append({QStringLiteral("DSHISTORICO"), QStringLiteral("Histórico"), 10.0,
                        qr::ColumnAlignment::Left, qr::FieldFormat::Text});
        columns.append({QStringLiteral("OBS"), QStringLiteral("Obs."), 10.0,
                        qr::ColumnAlignment::Left, qr::FieldFormat::Text});
        qr::XlsxWorkbook workbook(path, QStringLiteral("Um título bem mais longo que as colunas"),
                                  {}, columns);
        const QString history(50, QLatin1Char('x'));
        workbook.startRow(qr::XlsxWorkbook::RowKind::Detail);
        workbook.writeText(0, QStringLiteral("01"));
        workbook.writeNumber(1, -1234567.89);
        workbook.writeText(2, history + QStringLiteral("\ncurta"));
        workbook.writeText(3, QString(500, QLatin1Char('y')));
        workbook.endData();
        workbook.startRow(qr::XlsxWorkbook::RowKind::Total);
        workbook.writeText(0, QStringLiteral("Subtotal de um grupo de nome comprido"),
                           qr::XlsxWorkbook::Width::RunsOn);
        workbook.writeTotalOfData(1, -1234567.89);
        workbook.commit();

        QString error;
        const QList<qrtest::XlsxSheet> sheets = qrtest::readXlsx(path, &error);
        QVERIFY2(!sheets.isEmpty(), qPrintable(error));
        const QList<double> widths = sheets.first().widths;
        QCOMPARE(widths.size(), 4);
        const auto between = [](double width, double least, double most) {
            return width >= least && width <= most;
        };
        // "Empresa" with its button, not the total's label nor the title
        QVERIFY2(between(widths[0], 9.5, 14.0), qPrintable(QString::number(widths[0])));
        // "-1.234.567,89" in bold, 13 characters
        QVERIFY2(between(widths[1], 14.0, 19.0), qPrintable(QString::number(widths[1])));
        // the longest line of the history, 50 characters; a text of 500 at the widest bound
        QVERIFY2(between(widths[2], 50.0, 54.0), qPrintable(QString::number(widths[2])));
        QVERIFY2(between(widths[3], 80.0, 81.0), qPrintable(QString::number(widths[3])));
        QCOMPARE(sheets.first().autoFilter, QStringLiteral("A3:D4"));
    }

    void theFirstSheetHoldsTheFormatsLastRow()
    {
        const QString path = folder_->filePath("grande.xlsx");
        qr::XlsxWorkbook workbook(path, QStringLiteral("Grande"), {}, twoColumns());
        const qint64 dataRows = qr::XlsxWorkbook::kRowsPerSheet - 3 + 2; // 2 into the second
        for (qint64 row = 0; row < dataRows; ++row) {
            workbook.startRow(qr::XlsxWorkbook::RowKind::Detail);
            workbook.writeNumber(1, static_cast<double>(row));
        }
        workbook.commit();
        QString error;
        const auto counts = qrtest::xlsxRowCounts(path, &error);
        QVERIFY2(!counts.isEmpty(), qPrintable(error));
        QCOMPARE(counts.size(), 2);
        QCOMPARE(counts.at(0).second, qr::XlsxWorkbook::kRowsPerSheet);
        QCOMPARE(counts.at(1).second, 3 + 2);
    }

    void aWorkbookNotCommittedLeavesNothingAndTheOldFileAsItWas()
    {
        const QString path = folder_->filePath("despesas.xlsx");
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("anterior");
        old.close();
        {
            qr::XlsxWorkbook workbook(path, QStringLiteral("Título"), {}, twoColumns());
            workbook.startRow(qr::XlsxWorkbook::RowKind::Detail);
            workbook.writeText(0, QStringLiteral("01"));
            QCOMPARE(QDir(folder_->path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
        }
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("anterior"));
        QCOMPARE(QDir(folder_->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"despesas.xlsx"});
    }

    void aFolderThatCannotBeWrittenIsAReportError()
    {
        const QString path = folder_->filePath("nao-existe/despesas.xlsx");
        QVERIFY_THROWS_EXCEPTION(qr::ReportError, qr::XlsxWorkbook(path, {}, {}, twoColumns()));
    }

    // Under a limit on the size of a file (RLIMIT_FSIZE, with SIGXFSZ ignored, in a child process
    // so that nothing else here meets it) the library's writes fail, its own temporary file of
    // rows included, and it does not tell: errno alone shows it, until another call changes it
    // (a database driver's file checks between two rows, here access(2) on a missing file). The
    // workbook either fails with the reason, leaving the old file as it was, or it was written
    // whole, every row in it.
    void aSizeLimitEitherFailsOrWritesEveryRow_data()
    {
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("errnoChanged");
        QTest::addColumn<bool>("fits");
        constexpr qint64 kKiB = 1024;
        QTest::newRow("the package passes the limit") << 64 * kKiB << false << false;
        QTest::newRow("the rows' temporary file passes it") << 512 * kKiB << false << false;
        QTest::newRow("the package passes it, errno changed") << 64 * kKiB << true << false;
        QTest::newRow("the rows' temporary file passes it, errno changed")
            << 512 * kKiB << true << false;
        QTest::newRow("within the limit, errno changed") << 8192 * kKiB << true << true;
    }

    void aSizeLimitEitherFailsOrWritesEveryRow()
    {
        QFETCH(qint64, limit);
        QFETCH(bool, errnoChanged);
        QFETCH(bool, fits);
        constexpr int rows = 20000;
        const QString path = folder_->filePath("limite.xlsx");
        const QString told = folder_->filePath("mensagem.txt");
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("anterior");
        old.close();

        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0)
            ::_exit(writeUnderLimit(path, told, limit, rows, errnoChanged));
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY2(WIFEXITED(status), qPrintable(QString::number(status)));

        if (WEXITSTATUS(status) == 0) {
            QString error;
            const auto counts = qrtest::xlsxRowCounts(path, &error);
            QVERIFY2(!counts.isEmpty(), qPrintable(error));
            // Title, blank and labels, then the rows.
            QCOMPARE(counts.value(0).second, qint64(rows + 3));
            QVERIFY(fits);
            return;
        }
        QCOMPARE(WEXITSTATUS(status), 1);
        QVERIFY(!fits);
        QFile message(told);
        QVERIFY(message.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(message.readAll()),
                 QStringLiteral("Não foi possível gravar o arquivo %1 (o arquivo passou do "
                                "tamanho que o sistema permite).")
                     .arg(path));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("anterior"));
        QCOMPARE(QDir(folder_->path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"limite.xlsx", "mensagem.txt"}));
    }

    // The read-back that commit makes: a whole package passes; one cut anywhere, with a byte
    // changed, or whose sheet does not end with the last row written, does not.
    void aPackageReadBackFindsWhatIsMissing()
    {
        const QString path = folder_->filePath("inteiro.xlsx");
        {
            qr::XlsxWorkbook workbook(path, QStringLiteral("Título"), {}, twoColumns());
            for (int i = 0; i < 3000; ++i) {
                workbook.startRow(qr::XlsxWorkbook::RowKind::Detail);
                workbook.writeText(0, QStringLiteral("Empresa São João %1").arg(i));
                workbook.writeNumber(1, i * 1.25);
            }
            workbook.commit();
        }
        // Title, blank, labels: the labels are row 3, the last row 3003.
        QCOMPARE(qr::XlsxPackageCheck(path, {3003}).fault(), QString());
        QVERIFY(!qr::XlsxPackageCheck(path, {3002}).fault().isEmpty());
        QVERIFY(!qr::XlsxPackageCheck(path, {3003, 3}).fault().isEmpty());

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray whole = file.readAll();
        file.close();
        const QString damaged = folder_->filePath("danificado.xlsx");
        const auto faultOf = [&](const QByteArray& bytes) {
            QFile out(damaged);
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) < 0)
                return QStringLiteral("not written");
            out.close();
            return qr::XlsxPackageCheck(damaged, {3003}).fault();
        };
        for (const qsizetype cut : {qsizetype(1), qsizetype(22), whole.size() / 2})
            QVERIFY2(!faultOf(whole.left(whole.size() - cut)).isEmpty(),
                     qPrintable(QString::number(cut)));
        for (const qsizetype at : {qsizetype(100), whole.size() / 2}) {
            QByteArray changed = whole;
            changed[at] = static_cast<char>(changed[at] ^ 0x5A);
            QVERIFY2(!faultOf(changed).isEmpty(), qPrintable(QString::number(at)));
        }
        QCOMPARE(faultOf(whole), QString());
    }

private:
    // The child's side: 0 when the workbook was committed, 1 when it failed (its message in
    // `told`), 2 when the limit could not be set.
    static int writeUnderLimit(const QString& path, const QString& told, qint64 limit, int rows,
                               bool errnoChanged)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit small{};
        small.rlim_cur = static_cast<rlim_t>(limit);
        small.rlim_max = static_cast<rlim_t>(limit);
        if (::setrlimit(RLIMIT_FSIZE, &small) != 0)
            return 2;
        try {
            qr::XlsxWorkbook workbook(path, QStringLiteral("Título"), {}, twoColumns());
            for (int i = 0; i < rows; ++i) {
                workbook.startRow(qr::XlsxWorkbook::RowKind::Detail);
                workbook.writeText(0, QStringLiteral("Empresa %1").arg(i));
                workbook.writeNumber(1, i * 1.25);
                if (errnoChanged)
                    (void)::access("/nao/existe", F_OK);
            }
            workbook.commit();
        } catch (const qr::ReportError& error) {
            QFile message(told);
            if (message.open(QIODevice::WriteOnly))
                message.write(error.message().toUtf8());
            return 1;
        }
        return 0;
    }

    std::unique_ptr<QTemporaryDir> folder_;
};

QTEST_GUILESS_MAIN(TestXlsxWorkbook)
#include "tst_xlsxworkbook.moc"
