// A report's rows as a spreadsheet, read back through unzip: every cell of a small fixture with
// its type, value and format (NULLs, accents, text Windows-1252 cannot hold, leading zeros, a
// group break, a date the format cannot hold); the rows of data under the autofilter with their
// groups' columns and the sums after them; a run cut short leaves nothing; the export through a
// real run on SQLite.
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

// "@" is the spreadsheet's text format. Under it a code such as 01 keeps its leading zero even
// after someone edits the cell.
const QString kText = QStringLiteral("@");
const QString kDate = QStringLiteral("dd/mm/yyyy");
const QString kMoney = QStringLiteral("#,##0.00");

// Excel's day count: 1 is 1 January 1900, with the 29 February 1900 that never was.
QString serialOf(const QDate& date)
{
    // Counting from 30 December 1899 makes up for the day that never was: 1 March 1900 gives 61,
    // as in Excel, and 5 January 2024 gives 45296. Dates before March 1900 would come out one too
    // high, so the test data has none that is expected as a number.
    return QString::number(QDate(1899, 12, 30).daysTo(date));
}

} // namespace

class TestXlsxExport : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function. Replacing the pointer deletes the previous
    // folder with its files, so the tests that list the folder see only what they wrote
    // themselves.
    void init()
    {
        folder_ = std::make_unique<QTemporaryDir>();
        QVERIFY(folder_->isValid());
    }

    void everyCellHasItsTypeValueAndFormat()
    {
        const QString path = folder_->filePath("despesas.xlsx");
        const QStringList filter =
            qr::FilterHeader::entries(qrtest::expensesByCompany(), qrtest::januaryParams());
        // The cell references below rest on this count: the title in row 1, four filter lines in
        // rows 2 to 5, a blank row, and so the labels in row 7 and the first row of data in row 8.
        QCOMPARE(filter.size(), 4);
        qr::XlsxExport xlsx(qrtest::expensesByCompany(), filter, path);
        xlsx.begin(qrtest::expenseFields());
        xlsx.row(expenseRow("01", {2024, 1, 5}, QStringLiteral("Água; esgoto"), 1234.56));
        // The history is left empty, so C9 must not exist at all. The amount comes as text with a
        // decimal point here and as "1.000,00" further down; both must end up as number cells.
        xlsx.row(expenseRow("01", {2024, 1, 10}, {}, QStringLiteral("-0.5")));
        // NULLs as a query gives them: null values of the column's type
        xlsx.row({QVariant(QMetaType::fromType<double>()), QStringLiteral("05"),
                  QVariant(QMetaType::fromType<QDate>()), QStringLiteral("007 Łódź ✓")});
        // A date before the spreadsheet's day count has no serial number, so it is expected as the
        // text 01/01/1850, still under the date format.
        xlsx.row(
            expenseRow("05", {1850, 1, 1}, QStringLiteral("Antigo"), QStringLiteral("1.000,00")));
        xlsx.end();

        QString error;
        const QList<qrtest::XlsxSheet> sheets = qrtest::readXlsx(path, &error);
        QVERIFY2(!sheets.isEmpty(), qPrintable(error));
        QCOMPARE(sheets.size(), 1);
        const qrtest::XlsxSheet& sheet = sheets.first();

        // Cells of text data carry the text format, while the title, the filter lines and the
        // labels are expected as General.
        const auto text = [](const QString& value, bool bold = false) {
            return XlsxCell{QStringLiteral("inlineStr"), value, kText, bold};
        };
        // The subtotals are plain numbers, 1234.56 - 0.5 = 1234.06 for company 01, and only the
        // grand total has a formula. Entries that name no formula expect an empty one.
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
            {"A10", text("05")},
            {"C10", text(QStringLiteral("007 Łódź ✓"))},
            {"A11", text("05")},
            {"B11", {QStringLiteral("inlineStr"), "01/01/1850", kDate, false}},
            {"C11", text("Antigo")},
            {"D11", {"n", "1000", kMoney, false}},
            // After the rows of data and a blank row: the subtotals, then the grand total.
            {"A13", text("Subtotal Empresa: 01", true)},
            {"D13", {"n", "1234.06", kMoney, true}},
            {"A14", text("Subtotal Empresa: 05", true)},
            {"D14", {"n", "1000", kMoney, true}},
            {"A15", text("Total geral", true)},
            {"D15", {"n", "2234.06", kMoney, true, "SUBTOTAL(9,Planilha1!$D$8:$D$11)"}},
        };
        for (int line = 0; line < filter.size(); ++line)
            expected.insert(QStringLiteral("A%1").arg(line + 2),
                            {QStringLiteral("inlineStr"), filter.at(line), "General", false});

        // Comparing the whole lists of keys also catches cells that should not be there, such as
        // B10 and D10, whose values were NULL. The loop below looks only at expected cells and
        // would miss them.
        QCOMPARE(sheet.cells.keys().join(' '), expected.keys().join(' '));
        for (auto cell = expected.cbegin(); cell != expected.cend(); ++cell) {
            const XlsxCell& written = sheet.cells.value(cell.key());
            const QString where = cell.key() + ": " + written.value;
            QVERIFY2(written.type == cell->type, qPrintable(where + " type " + written.type));
            // A sum of binary fractions may be written with other last digits than the literal
            // has, so numbers are compared by relative difference. That works because no expected
            // number here is zero, where qFuzzyCompare is of no use.
            if (written.type == "n")
                QVERIFY2(qFuzzyCompare(written.value.toDouble(), cell->value.toDouble()),
                         qPrintable(where));
            else
                QVERIFY2(written.value == cell->value, qPrintable(where));
            QVERIFY2(written.numberFormat == cell->numberFormat,
                     qPrintable(where + " format " + written.numberFormat));
            QVERIFY2(written.bold == cell->bold, qPrintable(where));
            QVERIFY2(written.formula == cell->formula, qPrintable(where + " " + written.formula));
        }
        QCOMPARE(sheet.frozenAt, QStringLiteral("A8"));
        // The filter's range takes in the labels and the rows of data but stops before the blank
        // row, so that sorting cannot mix the sums into the data.
        QCOMPARE(sheet.autoFilter, QStringLiteral("A7:D11"));
    }

    // Grouped by a code that is no column: each row of data starts with its group's code and
    // name, as the CSV's do, so that it still says its cost centre once sorted or filtered.
    void everyRowOfDataCarriesItsGroupsColumns()
    {
        // Neither CDCC nor CENTRO is among the columns, so the group takes columns A and B for its
        // code and name, and the report's own two columns move to C and D.
        qr::ReportDefinition report;
        report.title = QStringLiteral("Por centro de custo");
        report.columns = {
            {"HISTORICO", "Histórico", 60, qr::ColumnAlignment::Left, qr::FieldFormat::Text},
            {"VALOR", "Valor", 30, qr::ColumnAlignment::Right, qr::FieldFormat::Money}};
        report.groups = {{"CENTRO", "Centro de Custo", qr::FieldFormat::Text, {"VALOR"}, "CDCC"}};
        report.totals = {"VALOR"};
        const QString path = folder_->filePath("centros.xlsx");
        qr::XlsxExport xlsx(report, {QStringLiteral("Filiais: 0002")}, path);
        xlsx.begin({"CDCC", "CENTRO", "HISTORICO", "VALOR"});
        // The name repeats the code in front, "0100 - Administrativo". The code has a cell of its
        // own, so column B is expected to hold just "Administrativo".
        xlsx.row({"0100", "0100 - Administrativo", "Aluguel", 10.0});
        xlsx.row({"0100", "0100 - Administrativo", "Luz", 2.5});
        // A group whose name is NULL still needs something to show in column B: "(sem nome)".
        xlsx.row({"0300", QVariant(QMetaType::fromType<QString>()), "Frete", 7.0});
        xlsx.end();

        QString error;
        const QList<qrtest::XlsxSheet> sheets = qrtest::readXlsx(path, &error);
        QVERIFY2(!sheets.isEmpty(), qPrintable(error));
        const qrtest::XlsxSheet& sheet = sheets.first();
        // Joins the values of A to D in one row. An absent cell gives an empty text, which is why
        // the grand total's row starts with two bars.
        const auto row = [&sheet](int line) {
            QStringList texts;
            for (const char* column : {"A", "B", "C", "D"})
                texts << sheet.cells.value(QStringLiteral("%1%2").arg(column).arg(line)).value;
            return texts.join('|');
        };
        QCOMPARE(row(4), "Centro de Custo (código)|Centro de Custo|Histórico|Valor");
        QCOMPARE(row(5), "0100|Administrativo|Aluguel|10");
        QCOMPARE(row(6), "0100|Administrativo|Luz|2.5");
        QCOMPARE(row(7), "0300|(sem nome)|Frete|7");
        QCOMPARE(sheet.autoFilter, QStringLiteral("A4:D7"));
        // Row 8 is the blank row that keeps the sums out of the filter's range.
        QVERIFY(!sheet.cells.contains("A8"));
        // The subtotals, after the rows of data, with their groups' cells as well.
        QCOMPARE(row(9), "0100|Administrativo|Subtotal Centro de Custo|12.5");
        QCOMPARE(row(10), "0300|(sem nome)|Subtotal Centro de Custo|7");
        QCOMPARE(row(11), "||Total geral|19.5");
        // SUBTOTAL with function 9 adds up only the rows a filter leaves visible, so the grand
        // total follows the filter. The subtotal in D10 is a fixed number.
        QCOMPARE(sheet.cells.value("D11").formula, "SUBTOTAL(9,Planilha1!$D$5:$D$7)");
        QCOMPARE(sheet.cells.value("D10").formula, QString());
        QCOMPARE(sheet.lastRow, 11);
    }

    // Without filter lines the labels stand in row 3, the message takes the place of the data in
    // row 4 and lies inside the filter's range, and the zero total follows a blank row, in row 6.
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
        QCOMPARE(sheet.autoFilter, QStringLiteral("A3:D4"));
        QCOMPARE(sheet.cells.value("A6").value, QStringLiteral("Total geral"));
        QCOMPARE(sheet.cells.value("D6").value, QStringLiteral("0"));
    }

    // A group split by a full sheet goes on in the next, under the heading again; its subtotal
    // still counts all its rows, and the grand total adds the rows of data of both sheets. The
    // sums that no longer fit go on in a third sheet, which has no rows of data to filter.
    void aGroupGoesOnInTheNextSheet()
    {
        const QString path = folder_->filePath("duas.xlsx");
        // Six rows a sheet, of which the title, a blank and the labels take three: days 1 to 3
        // fill the first sheet, and days 4 and 5 go to rows 4 and 5 of the second.
        qr::XlsxExport xlsx(qrtest::expensesByCompany(), {}, path, 6);
        xlsx.begin(qrtest::expenseFields());
        // The day is also the amount, so a cell's value tells which row it came from, and the
        // total is 1 + 2 + 3 + 4 + 5 = 15.
        for (int day = 1; day <= 5; ++day)
            xlsx.row(expenseRow("02", {2024, 1, day}, QStringLiteral("Dia"), day));
        xlsx.end();
        QString error;
        const QList<qrtest::XlsxSheet> sheets = qrtest::readXlsx(path, &error);
        QVERIFY2(!sheets.isEmpty(), qPrintable(error));
        QCOMPARE(sheets.size(), 3);
        QCOMPARE(sheets.at(0).autoFilter, QStringLiteral("A3:D6"));
        QCOMPARE(sheets.at(1).cells.value("A3").value, QStringLiteral("Empresa"));
        QCOMPARE(sheets.at(1).cells.value("D4").value, QStringLiteral("4"));
        QCOMPARE(sheets.at(1).cells.value("D5").value, QStringLiteral("5"));
        QCOMPARE(sheets.at(1).autoFilter, QStringLiteral("A3:D5"));
        // Row 6 of the second sheet stays unused: the sums start in the third sheet, right under
        // its labels and with no blank row before them.
        QCOMPARE(sheets.at(1).lastRow, 5);
        QCOMPARE(sheets.at(2).cells.value("A3").value, QStringLiteral("Empresa"));
        QCOMPARE(sheets.at(2).autoFilter, QString());
        QCOMPARE(sheets.at(2).cells.value("A4").value, QStringLiteral("Subtotal Empresa: 02"));
        QCOMPARE(sheets.at(2).cells.value("D4").value, QStringLiteral("15"));
        QCOMPARE(sheets.at(2).cells.value("A5").value, QStringLiteral("Total geral"));
        QCOMPARE(sheets.at(2).cells.value("D5").value, QStringLiteral("15"));
        QCOMPARE(sheets.at(2).cells.value("D5").formula,
                 QStringLiteral("SUBTOTAL(9,Planilha1!$D$4:$D$6,Planilha2!$D$4:$D$5)"));
        QCOMPARE(sheets.at(2).lastRow, 5);
    }

    void aRunCutShortLeavesNothingAndTheOldFileAsItWas()
    {
        const QString path = folder_->filePath("despesas.xlsx");
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("anterior");
        old.close();
        {
            // The inner block ends without a call to end(), so the destructor runs on an export
            // that has rows but was not finished.
            qr::XlsxExport xlsx(qrtest::expensesByCompany(), {}, path);
            xlsx.begin(qrtest::expenseFields());
            xlsx.row(expenseRow("01", {2024, 1, 5}, QStringLiteral("Aluguel"), 1));
        }
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("anterior"));
        // Hidden files are listed too, so a temporary file left behind under a dotted name would
        // show up here.
        QCOMPARE(QDir(folder_->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"despesas.xlsx"});
    }

    void aFieldTheQueryLacksIsAReportErrorAndNoFile()
    {
        const QString path = folder_->filePath("despesas.xlsx");
        qr::XlsxExport xlsx(qrtest::expensesByCompany(), {}, path);
        // The list of fields has no due date, which the report needs for a column. The error has
        // to come from begin(), before any row is given.
        QVERIFY_THROWS_EXCEPTION(qr::ReportError,
                                 xlsx.begin({"VLLIQUIDO", "CDEMPRESA", "HISTORICO"}));
        // The export is still in scope here, so a temporary file may not exist even before its
        // destructor runs.
        QCOMPARE(QDir(folder_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
    }

    void aRunOnSqliteWritesTheQuerysRows()
    {
        qrtest::ExpenseDatabase database;
        QVERIFY2(database.isValid(), qPrintable(database.errorString()));
        QVERIFY2(database.insertMany(10), qPrintable(database.errorString()));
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
        const qint64 last = sheet.lastRow;
        // The grand total is looked for in whatever row is last, as the number of rows depends on
        // what the query selects.
        QCOMPARE(sheet.cells.value(QStringLiteral("A%1").arg(last)).value,
                 QStringLiteral("Total geral"));
        QCOMPARE(sheet.cells.value(QStringLiteral("D%1").arg(last)).type, QStringLiteral("n"));
    }

private:
    // Owns the current test's folder; destroying it removes the folder from the disk.
    std::unique_ptr<QTemporaryDir> folder_;
};

// The class with Q_OBJECT is defined in this source file, so the .moc file has to be included
// after it for its meta-object code to be compiled.
QTEST_MAIN(TestXlsxExport)
#include "tst_xlsxexport.moc"
