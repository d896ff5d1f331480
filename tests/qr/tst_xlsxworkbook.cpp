// The spreadsheet file itself, read back through unzip: the heading block on every sheet, a
// sheet that fills going on in the next, a file left out when the workbook is not committed.
#include "XlsxReadBack.h"

#include "qr/ReportError.h"
#include "qr/XlsxWorkbook.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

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
            // 20 mm and 37 mm at 1.85 mm a character, as Excel stores a width (with its padding)
            QCOMPARE(sheet.widths.size(), 2);
            QVERIFY(qAbs(sheet.widths.at(0) - 11.5) < 0.5);
            QVERIFY(qAbs(sheet.widths.at(1) - 20.6) < 0.5);
        }
    }

    // The format's own limit: row 1,048,576 is the first sheet's last.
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

private:
    std::unique_ptr<QTemporaryDir> folder_;
};

QTEST_GUILESS_MAIN(TestXlsxWorkbook)
#include "tst_xlsxworkbook.moc"
