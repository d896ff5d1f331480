/*
 * Checks the outline that a grouped report builds while its rows arrive, and the bookmarks that a
 * PDF gets from it. ReportDocument and PdfExport are fed the same sample through begin(), row()
 * and end(), so the pages noted by the one can be looked up in the file of the other. The last
 * tests call PdfOutlineUpdate directly, on a plain PDF updated twice and on a file that is no PDF.
 * All tests share one temporary folder, and each writes under its own file name.
 */
#include "PdfText.h"

#include "qr/PdfExport.h"
#include "qr/PdfOutlineUpdate.h"
#include "qr/ReportDocument.h"
#include "qr/ReportError.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A fixed time of printing keeps the output independent of the clock and the same for the document
// and the PDF.
const QDateTime kPrintedAt(QDate(2024, 1, 15), QTime(10, 30));
// Neither Windows-1252 nor the rest of the BMP can hold all of these.
const QString kFarName = QStringLiteral("Łódź ☃ 日本 \U0001F600");

// Expenses by company and, inside each, by cost centre: the centre printed as "code - name".
qr::ReportDefinition byCompanyAndCentre()
{
    using qr::ColumnAlignment;
    using qr::FieldFormat;
    qr::ReportDefinition report;
    report.title = QStringLiteral("Despesas por empresa e centro");
    // This query is never run: the tests hand over the rows themselves.
    report.queries.insert(QStringLiteral("default"), QStringLiteral("SELECT 1"));
    report.columns = {
        {"HISTORICO", "Histórico", 100, ColumnAlignment::Left, FieldFormat::Text},
        {"VLDESPESA", "Despesas", 40, ColumnAlignment::Right, FieldFormat::Money},
        {"QTTITULOS", "Títulos", 20, ColumnAlignment::Right, FieldFormat::Integer},
    };
    // The company group has no key, so its field gives both the code and the name. The centre
    // group prints CENTRO, as in "0100 - Administração", and has CDCENTCUST as its key, which is
    // what lets the outline tell the code "0100" from the name "Administração".
    report.groups = {
        {"CDEMPRESA", "Empresa", FieldFormat::Text, {"VLDESPESA"}},
        {"CENTRO", "Centro de Custo", FieldFormat::Text, {"VLDESPESA", "QTTITULOS"}, "CDCENTCUST"}};
    report.totals = {"VLDESPESA"};
    return report;
}

// Values are matched to fields by position, so this order must stay that of the list row()
// returns. CDEMPRESA, CDCENTCUST and CENTRO are no columns of the report; the groups use them.
const QStringList kFields = {"CDEMPRESA", "CDCENTCUST", "CENTRO",
                             "HISTORICO", "VLDESPESA",  "QTTITULOS"};

// Each row is worth 1.50 and counts as 1, so the subtotals follow from the number of rows: 150
// rows give 225,00 and 150. The number n only makes the texts differ.
QVariantList row(const QString& company, const QString& centre, const QString& name, int n)
{
    return {company,
            centre,
            centre + QStringLiteral(" - ") + name,
            QStringLiteral("Lançamento %1").arg(n),
            QStringLiteral("1.50"),
            1};
}

// 01: centre 0100 with 150 rows (over pages), centre 0200 with 2; 02: centre 0100 with 1.
// What the page's fonts surely print of a text: up to its first character past the Latin ones
// (a symbol, an ideogram, an emoji may have no glyph where the test runs).
QString printable(const QString& text)
{
    // For kFarName the first character at or past U+2000 is the snowman, so "Łódź ☃ 日本" and what
    // follows is cut to "Łódź", the blank before the cut being trimmed.
    const auto past =
        std::find_if(text.begin(), text.end(), [](QChar c) { return c >= u'\u2000'; });
    return text.left(past - text.begin()).trimmed();
}

// Rows come sorted by company and then by centre, as groups follow one another in the order of the
// rows. Centre 0100 occurs under both companies and must give two separate entries.
QList<QVariantList> sampleRows()
{
    QList<QVariantList> rows;
    for (int n = 1; n <= 150; ++n)
        rows << row("01", "0100", "Administração", n);
    rows << row("01", "0200", kFarName, 151) << row("01", "0200", kFarName, 152);
    rows << row("02", "0100", "Administração", 153);
    return rows;
}

} // namespace

class TestReportOutline : public QObject {
    Q_OBJECT

private slots:
    // The folder is made once, with the test object, so this only confirms before each test that
    // it could be created.
    void init() { QVERIFY(folder_.isValid()); }

    void groupsAreNotedWithTheirPagesAndSubtotals()
    {
        qr::ReportDocument document(byCompanyAndCentre(), {}, kPrintedAt);
        document.begin(kFields);
        const QList<QVariantList> rows = sampleRows();
        for (qsizetype i = 0; i < rows.size(); ++i) {
            document.row(rows[i]);
            // A group is listed as it opens, its subtotal only once it has closed.
            if (i == 0) {
                const QList<qr::OutlineEntry> open = document.outline().entries();
                // One row opens both levels at once, the company and its first centre.
                QCOMPARE(open.size(), 2);
                QCOMPARE(open[1].code, QStringLiteral("0100"));
                QVERIFY(!open[1].closed);
                QVERIFY(open[1].subtotal.isEmpty());
            }
        }
        document.end();

        const QList<qr::OutlineEntry> outline = document.outline().entries();
        // Two companies and three centres, in the order in which they opened, each company ahead
        // of its own centres.
        QCOMPARE(outline.size(), 5);
        struct Expected {
            int level;
            QString code;
            QString name;
            QString subtotal;
        };
        // Company 01 has 150 + 2 rows, and 152 × 1,50 = 228,00. Companies subtotal only the
        // expenses, whereas centres also add up the titles. For company 02 the name repeats the
        // code, as that group has no key.
        const QList<Expected> expected = {
            {0, "01", "01", "Despesas: 228,00"},
            {1, "0100", "Administração", "Despesas: 225,00; Títulos: 150"},
            {1, "0200", kFarName, "Despesas: 3,00; Títulos: 2"},
            {0, "02", "02", "Despesas: 1,50"},
            {1, "0100", "Administração", "Despesas: 1,50; Títulos: 1"},
        };
        for (qsizetype i = 0; i < outline.size(); ++i) {
            QCOMPARE(outline[i].level, expected[i].level);
            QCOMPARE(outline[i].code, expected[i].code);
            QCOMPARE(outline[i].name, expected[i].name);
            QCOMPARE(outline[i].subtotal, expected[i].subtotal);
            QVERIFY(outline[i].closed);
        }
        // The text as the header prints it, with the code and the name still together.
        QCOMPARE(outline[2].shown, QStringLiteral("0200 - ") + kFarName);
        QCOMPARE(outline[0].page, 1);
        QCOMPARE(outline[1].page, 1);
        // The rows of 0100 fill more than a page: 0200 starts further on, on the page of its
        // header, which is where a PDF of the same report prints it.
        QVERIFY2(outline[2].page > 1, qPrintable(QString::number(outline[2].page)));
        // Not necessarily a later page: centre 0200 has only two rows, so company 02 may start on
        // the same one.
        QVERIFY(outline[3].page >= outline[2].page);
        QVERIFY(outline[2].top > 0.0);

        // The same rows go through the PDF export, which must break its pages where the document
        // did for the page numbers to hold.
        const QStringList pages = exportPdf("groups.pdf");
        QCOMPARE(pages.size(), document.pagesMade());
        for (const qr::OutlineEntry& entry : outline) {
            // Only the part that the fonts can surely print is searched for, such as "Centro de
            // Custo: 0200 - Łódź". Pages in the outline count from 1, while the list of page texts
            // starts at 0.
            const QString header = printable(
                entry.level == 0 ? QStringLiteral("Empresa: %1").arg(entry.shown)
                                 : QStringLiteral("Centro de Custo: %1").arg(entry.shown));
            // The header itself, not its repetition "(continuação)" on a later page.
            const QStringList lines = pages[entry.page - 1].split(QLatin1Char('\n'));
            QVERIFY2(std::any_of(lines.begin(), lines.end(),
                                 [&](const QString& line) {
                                     return line.contains(header) && !line.contains("continuação");
                                 }),
                     qPrintable(header + " on page " + QString::number(entry.page)));
        }
    }

    void aCancelledRunKeepsTheGroupsMadeWithoutTheirMissingSubtotals()
    {
        qr::ReportDocument document(byCompanyAndCentre(), {}, kPrintedAt);
        document.begin(kFields);
        const QList<QVariantList> rows = sampleRows();
        // 151 rows are all 150 of centre 0100 and the first of 0200. That last one closes 0100 and
        // leaves company 01 and centre 0200 open.
        for (qsizetype i = 0; i < 151; ++i)
            document.row(rows[i]);
        // Unlike end(), stop() does not close the open groups: they stay listed without a
        // subtotal, so that no partial sum passes for a complete one.
        document.stop();
        const QList<qr::OutlineEntry> outline = document.outline().entries();
        QCOMPARE(outline.size(), 3);
        QVERIFY(outline[1].closed);
        QCOMPARE(outline[2].name, kFarName);
        QVERIFY(!outline[0].closed);
        QVERIFY(!outline[2].closed);
        QVERIFY(outline[2].subtotal.isEmpty());
    }

    void pdfBookmarksReadBackWithTheirPages()
    {
        qr::ReportDocument document(byCompanyAndCentre(), {}, kPrintedAt);
        document.begin(kFields);
        for (const QVariantList& values : sampleRows())
            document.row(values);
        document.end();
        const QList<qr::OutlineEntry> outline = document.outline().entries();

        exportPdf("bookmarks.pdf");
        const QString path = folder_.filePath("bookmarks.pdf");
        QCOMPARE(qrtest::pdfProblems(path), QString());
        // Nested as the groups are, each to the page of its header, the titles whole.
        QStringList expected;
        // Two blanks for each level stand for the nesting, so the first centre is expected as "
        // 0100 - Administração -> 1".
        for (const qr::OutlineEntry& entry : outline)
            expected << QStringLiteral("%1%2 -> %3")
                            .arg(QString(entry.level * 2, QLatin1Char(' ')), entry.shown)
                            .arg(entry.page);
        QCOMPARE(qrtest::pdfOutline(path), expected);
    }

    void aReportWithoutGroupsHasNoBookmarks()
    {
        qr::ReportDefinition report = byCompanyAndCentre();
        report.groups.clear();
        const QString path = folder_.filePath("flat.pdf");
        {
            // The inner scope destroys the export before its file is read below.
            qr::PdfExport pdf(report, {}, path, kPrintedAt);
            pdf.begin(kFields);
            pdf.row(row("01", "0100", "Administração", 1));
            pdf.end();
        }
        QCOMPARE(qrtest::pdfProblems(path), QString());
        QCOMPARE(qrtest::pdfOutline(path), QStringList());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // It is not enough that no bookmark reads back: the file must not mention an outline at
        // all.
        QVERIFY(!file.readAll().contains("/Outlines"));
    }

    // A file updated before is read through its chain of tables: the newest outline wins.
    void anUpdatedFileTakesAnotherUpdate()
    {
        const QString path = folder_.filePath("twice.pdf");
        writePlainPdf(path, 3);
        QFile file(path);
        // Opened for both, since the update reads the tables already in the file before it adds to
        // its end.
        QVERIFY(file.open(QIODevice::ReadWrite));
        qr::PdfOutlineUpdate::append(file, {{0, QStringLiteral("Primeira"), 1, 0.0}});
        // Page 9 does not exist in a file of three pages, and the entry is expected to lead to the
        // last one, 3. The entry of level 1 nests under "Segunda", and "Primeira" from the first
        // update must no longer show.
        qr::PdfOutlineUpdate::append(file, {{0, QStringLiteral("Segunda"), 2, 0.0},
                                            {1, kFarName, 3, 100.0},
                                            {0, QStringLiteral("Além do fim"), 9, 0.0}});
        file.close();
        QCOMPARE(qrtest::pdfProblems(path), QString());
        QCOMPARE(qrtest::pdfPageCount(path), 3);
        QCOMPARE(qrtest::pdfOutline(path),
                 QStringList({"Segunda -> 2", "  " + kFarName + " -> 3", "Além do fim -> 3"}));
    }

    void aFileThatIsNoPdfIsToldAndLeftAlone()
    {
        const QString path = folder_.filePath("not.pdf");
        // It starts like a PDF but has no "startxref", the mark that leads a reader to the
        // cross-reference table.
        const QByteArray text("%PDF-1.4\nnada aqui\n");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text);
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        try {
            qr::PdfOutlineUpdate::append(file, {{0, QStringLiteral("Grupo"), 1, 0.0}});
            QFAIL("an outline went into a file without a cross-reference table");
        } catch (const qr::ReportError& error) {
            QVERIFY2(error.message().startsWith(
                         "O arquivo PDF gravado não pôde ser lido de volta: falta \"startxref\""),
                     qPrintable(error.message()));
        }
        // Closed and opened again so that reading starts at the first byte. The content must be
        // unchanged, which means the update has to fail before it writes anything.
        file.close();
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), text);
    }

private:
    // The export object still exists when the pages are read, so this relies on end() having
    // completed the file.
    QStringList exportPdf(const QString& name)
    {
        const QString path = folder_.filePath(name);
        qr::PdfExport pdf(byCompanyAndCentre(), {}, path, kPrintedAt);
        pdf.begin(kFields);
        for (const QVariantList& values : sampleRows())
            pdf.row(values);
        pdf.end();
        return qrtest::pdfPages(path);
    }

    // A QPdfWriter starts with its first page ready, so newPage() is called only from the second
    // on; calling it for page 1 as well would leave an empty page in front. The painter is
    // declared after the writer and so is destroyed first, which ends the painting and completes
    // the file.
    static void writePlainPdf(const QString& path, int pages)
    {
        QPdfWriter writer(path);
        QPainter painter(&writer);
        for (int page = 1; page <= pages; ++page) {
            if (page > 1)
                writer.newPage();
            painter.drawText(100, 100, QStringLiteral("Página %1").arg(page));
        }
    }

    // Lives as long as the test object and then removes itself along with the PDFs in it.
    QTemporaryDir folder_;
};

// Drawing text needs fonts and with them a QGuiApplication at least, so the main without a GUI
// would not do here.
QTEST_MAIN(TestReportOutline)
#include "tst_reportoutline.moc"
