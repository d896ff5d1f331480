// A report's rows as a spreadsheet, read back through unzip: every cell of a small fixture with
// its type, value and format (NULLs, accents, text Windows-1252 cannot hold, leading zeros, a
// group break, a date the format cannot hold); a run cut short leaves nothing; the export
// through a real run on SQLite.
#include "ExpenseDatabase.h"
#include "ReportFixtures.h"
#include "XlsxReadBack.h"

#include "qr/FilterHeader.h"
#include "qr/ReportError.h"
#include "qr/ReportOutput.h"
#include "qr/XlsxExport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using qrtest::expenseRow;
using qrtest::XlsxCell;

namespace {

// The number formats expected in the cells. "@" is the spreadsheet's text format, which keeps a
// code such as 01 from being turned into the number 1.
const QString kText = QStringLiteral("@");
const QString kDate = QStringLiteral("dd/mm/yyyy");
const QString kMoney = QStringLiteral("#,##0.00");

// Excel's day count: 1 is 1 January 1900, with the 29 February 1900 that never was.
QString serialOf(const QDate& date)
{
    // Counting from 30 December 1899 makes up for that extra day, so the result is right from 1
    // March 1900 (61) on; 5 January 2024 gives 45296. Earlier dates would need another base.
    return QString::number(QDate(1899, 12, 30).daysTo(date));
}

} // namespace

// The tests write a workbook through begin(), row() and end(), or through a whole report run, and
// then look at what is on disk: the cells read back by readXlsx(), or the folder's file list when
// no new file may appear.
class TestXlsxExport : public QObject {
    Q_OBJECT

private slots:
    // QTest calls this before each test function, so a test starts with an empty folder. The tests
    // that compare the whole file list depend on that.
    void init()
    {
        folder_ = std::make_unique<QTemporaryDir>();
        QVERIFY(folder_->isValid());
    }

    // With four filter lines the sheet has the title in row 1, the filter in rows 2 to 5, row 6
    // empty, the headings in row 7 and data from row 8. A change in the number of filter lines
    // moves every address below.
    void everyCellHasItsTypeValueAndFormat()
    {
        const QString path = folder_->filePath("despesas.xlsx");
        const QStringList filter =
            qr::FilterHeader::entries(qrtest::expensesByCompany(), qrtest::januaryParams());
        QCOMPARE(filter.size(), 4);
        qr::XlsxExport xlsx(qrtest::expensesByCompany(), filter, path);
        // The query's field order differs from the sheet's: a row starts with the amount, which
        // belongs in column D. Values are placed by the field names given here, not by position.
        xlsx.begin(qrtest::expenseFields());
        xlsx.row(expenseRow("01", {2024, 1, 5}, QStringLiteral("Água; esgoto"), 1234.56));
        // The missing history leaves C9 out of the sheet, and the amount given as text must still
        // arrive as the number -0.5.
        xlsx.row(expenseRow("01", {2024, 1, 10}, {}, QStringLiteral("-0.5")));
        // NULLs as a query gives them: null values of the column's type
        xlsx.row({QVariant(QMetaType::fromType<double>()), QStringLiteral("05"),
                  QVariant(QMetaType::fromType<QDate>()), QStringLiteral("007 Łódź ✓")});
        // 1850 lies before the spreadsheet's day count begins, so B12 is expected as the text
        // 01/01/1850, still with the date format. The amount "1.000,00" is read as 1000.
        xlsx.row(
            expenseRow("05", {1850, 1, 1}, QStringLiteral("Antigo"), QStringLiteral("1.000,00")));
        xlsx.end();

        QString error;
        const QList<qrtest::XlsxSheet> sheets = qrtest::readXlsx(path, &error);
        QVERIFY2(!sheets.isEmpty(), qPrintable(error));
        QCOMPARE(sheets.size(), 1);
        const qrtest::XlsxSheet& sheet = sheets.first();

        // Describes a cell with the text format; "inlineStr" means the string is stored in the
        // cell itself and not in a shared table.
        const auto text = [](const QString& value, bool bold = false) {
            return XlsxCell{QStringLiteral("inlineStr"), value, kText, bold};
        };
        // Cells for NULLs are absent, not empty: there is no C9, B11 or D11. The subtotal of 01 is
        // 1234.56 - 0.5 = 1234.06, that of 05 is 1000 because its NULL adds nothing, and the grand
        // total is 2234.06.
        QMap<QString, XlsxCell> expected{
            {"A1", {QStringLiteral("inlineStr"), "Despesas por empresa", "General", true}},
            {"A7", {QStringLiteral("inlineStr"), "Empresa", "General", true}},
            {"B7", {QStringLiteral("inlineStr"), "Vencimento", "General", true}},
            {"C7", {QStringLiteral("inlineStr"), QStringLiteral("Histórico"), "General", true}},
            {"D7", {QStringLiteral("inlineStr"), QStringLiteral("Valor líquido"), "General", true}},
            {"A8", text("01")},
            {"B8", {"n", serialOf({2024, 1, 5}), kDate, false}},
            {"C8", text(QStringLiteral("Água; esgoto"))},
            {"D8", {"n", "1234.56", kMoney, false}},
            {"A9", text("01")},
            {"B9", {"n", serialOf({2024, 1, 10}), kDate, false}},
            {"D9", {"n", "-0.5", kMoney, false}},
            {"A10", text("Subtotal Empresa: 01", true)},
            {"D10", {"n", "1234.06", kMoney, true}},
            {"A11", text("05")},
            {"C11", text(QStringLiteral("007 Łódź ✓"))},
            {"A12", text("05")},
            {"B12", {QStringLiteral("inlineStr"), "01/01/1850", kDate, false}},
            {"C12", text("Antigo")},
            {"D12", {"n", "1000", kMoney, false}},
            {"A13", text("Subtotal Empresa: 05", true)},
            {"D13", {"n", "1000", kMoney, true}},
            {"A14", text("Total geral", true)},
            {"D14", {"n", "2234.06", kMoney, true}},
        };
        for (int line = 0; line < filter.size(); ++line)
            expected.insert(QStringLiteral("A%1").arg(line + 2),
                            {QStringLiteral("inlineStr"), filter.at(line), "General", false});

        // Comparing the addresses first catches cells that should not exist, which the loop below
        // would miss because it walks only the expected ones.
        QCOMPARE(sheet.cells.keys().join(' '), expected.keys().join(' '));
        for (auto cell = expected.cbegin(); cell != expected.cend(); ++cell) {
            const XlsxCell& written = sheet.cells.value(cell.key());
            const QString where = cell.key() + ": " + written.value;
            QVERIFY2(written.type == cell->type, qPrintable(where + " type " + written.type));
            // Numbers are compared by value, since the same double can be written with different
            // digits. qFuzzyCompare is no use against zero, so an expected 0 would need another
            // check.
            if (written.type == "n")
                QVERIFY2(qFuzzyCompare(written.value.toDouble(), cell->value.toDouble()),
                         qPrintable(where));
            else
                QVERIFY2(written.value == cell->value, qPrintable(where));
            QVERIFY2(written.numberFormat == cell->numberFormat,
                     qPrintable(where + " format " + written.numberFormat));
            QVERIFY2(written.bold == cell->bold, qPrintable(where));
        }
        // The frozen part ends above A8, which keeps the title, filter and headings in view. The
        // filter range starts at the heading row and runs through the grand total in row 14.
        QCOMPARE(sheet.frozenAt, QStringLiteral("A8"));
        QCOMPARE(sheet.autoFilter, QStringLiteral("A7:D14"));
        QCOMPARE(sheet.widths.size(), 4);
        QVERIFY(sheet.widths.at(2) > sheet.widths.at(3)); // 80 mm, then 35 mm
    }

    // Without filter lines the headings move up to row 3, so the message stands in row 4 and the
    // total in row 5. The total is written as 0 even though no row was added.
    void noRowsSaysSoAndTotalsZero()
    {
        const QString path = folder_->filePath("vazio.xlsx");
        qr::XlsxExport xlsx(qrtest::expensesByCompany(), {}, path);
        xlsx.begin(qrtest::expenseFields());
        xlsx.end();
        QString error;
        const QList<qrtest::XlsxSheet> sheets = qrtest::readXlsx(path, &error);
        QVERIFY2(!sheets.isEmpty(), qPrintable(error));
        const qrtest::XlsxSheet& sheet = sheets.first();
        QCOMPARE(sheet.cells.value("A4").value, QStringLiteral("Nenhum registro encontrado."));
        QCOMPARE(sheet.cells.value("A5").value, QStringLiteral("Total geral"));
        QCOMPARE(sheet.cells.value("D5").value, QStringLiteral("0"));
    }

    // A group split by a full sheet goes on in the next, under the heading again; its subtotal
    // still counts all its rows.
    void aGroupGoesOnInTheNextSheet()
    {
        const QString path = folder_->filePath("duas.xlsx");
        // The last argument limits a sheet to six rows. With the headings in row 3, the first
        // sheet takes days 1 to 3 in rows 4 to 6.
        qr::XlsxExport xlsx(qrtest::expensesByCompany(), {}, path, 6);
        xlsx.begin(qrtest::expenseFields());
        for (int day = 1; day <= 5; ++day)
            xlsx.row(expenseRow("02", {2024, 1, day}, QStringLiteral("Dia"), day));
        xlsx.end();
        QString error;
        const QList<qrtest::XlsxSheet> sheets = qrtest::readXlsx(path, &error);
        QVERIFY2(!sheets.isEmpty(), qPrintable(error));
        QCOMPARE(sheets.size(), 3);
        QCOMPARE(sheets.at(1).cells.value("A3").value, QStringLiteral("Empresa"));
        // Day 4 opens the second sheet, day 5 follows in row 5, and the subtotal fills row 6 with
        // 1+2+3+4+5 = 15, counting the three rows of the sheet before. The grand total no longer
        // fits and goes to a third sheet.
        QCOMPARE(sheets.at(1).cells.value("D4").value, QStringLiteral("4"));
        QCOMPARE(sheets.at(1).cells.value("A6").value, QStringLiteral("Subtotal Empresa: 02"));
        QCOMPARE(sheets.at(1).cells.value("D6").value, QStringLiteral("15"));
        QCOMPARE(sheets.at(2).cells.value("A4").value, QStringLiteral("Total geral"));
        QCOMPARE(sheets.at(2).lastRow, 4);
    }

    void aRunCutShortLeavesNothingAndTheOldFileAsItWas()
    {
        const QString path = folder_->filePath("despesas.xlsx");
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("anterior");
        old.close();
        {
            // The export is destroyed at the end of this block without end() having been called,
            // which is how a run cut short looks to it. The block must close before the file is
            // read again.
            qr::XlsxExport xlsx(qrtest::expensesByCompany(), {}, path);
            xlsx.begin(qrtest::expenseFields());
            xlsx.row(expenseRow("01", {2024, 1, 5}, QStringLiteral("Aluguel"), 1));
        }
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("anterior"));
        // Hidden files are listed too, so a temporary file left beside the target would fail the
        // test.
        QCOMPARE(QDir(folder_->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"despesas.xlsx"});
    }

    void aFieldTheQueryLacksIsAReportErrorAndNoFile()
    {
        const QString path = folder_->filePath("despesas.xlsx");
        qr::XlsxExport xlsx(qrtest::expensesByCompany(), {}, path);
        // The report needs a due date column, and these names have none. begin() must already
        // refuse them, before a row is given.
        QVERIFY_THROWS_EXCEPTION(qr::ReportError,
                                 xlsx.begin({"VLLIQUIDO", "CDEMPRESA", "HISTORICO"}));
        // The export object is still alive here, so the folder has to be empty before its
        // destructor gets a chance to tidy up.
        QCOMPARE(QDir(folder_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
    }

    void aRunOnSqliteWritesTheQuerysRows()
    {
        qrtest::ExpenseDatabase database;
        QVERIFY2(database.isValid(), qPrintable(database.errorString()));
        QVERIFY2(database.insertMany(10), qPrintable(database.errorString()));
        // The request carries the report, the driver name, the connection settings and the
        // parameters; the settings are taken from the fixture's database, so the export reads the
        // rows just inserted.
        const qr::ReportRequest request{qrtest::expensesByCompany(), "sqlite",
                                        qr::ConnectionSettings::of(database.database()),
                                        qrtest::januaryParams()};
        const QString path = folder_->filePath("consulta.xlsx");
        QVERIFY(qr::ReportOutput::exportXlsx(request, path, nullptr));
        QString error;
        const QList<qrtest::XlsxSheet> sheets = qrtest::readXlsx(path, &error);
        QVERIFY2(!sheets.isEmpty(), qPrintable(error));
        const qrtest::XlsxSheet& sheet = sheets.first();
        QCOMPARE(sheet.cells.value("A2").value, QStringLiteral("Vencimento de: 01/01/2024"));
        // The grand total closes the sheet, so its row is taken from lastRow and the test need not
        // know how many rows and subtotals the query yields.
        const qint64 last = sheet.lastRow;
        QCOMPARE(sheet.cells.value(QStringLiteral("A%1").arg(last)).value,
                 QStringLiteral("Total geral"));
        // The total must be a numeric cell, not text that merely looks like a number.
        QCOMPARE(sheet.cells.value(QStringLiteral("D%1").arg(last)).type, QStringLiteral("n"));
    }

private:
    // Held by pointer so that init() can replace it; the QTemporaryDir given up deletes its folder
    // together with the files in it.
    std::unique_ptr<QTemporaryDir> folder_;
};

QTEST_MAIN(TestXlsxExport)
#include "tst_xlsxexport.moc"
