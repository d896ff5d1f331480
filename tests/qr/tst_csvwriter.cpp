/*
 * Checks the CSV writer from three sides: whole files against fixed bytes, random rows against a
 * slow and plain version of the same rules, and writes that must fail against the message the user
 * gets. A test hands the writer a report and a path, then calls begin() with the query's field
 * names, row() for each record and end() to finish the file. The private helpers make the reports
 * and values, read a file back into cells and turn a failed write into its message.
 */
#include "ReportFixtures.h"

#include "qr/CsvBuffer.h"
#include "qr/CsvRules.h"
#include "qr/CsvWriter.h"
#include "qr/ReportError.h"
#include "qr/ValueFormatter.h"

#include "rtl/AnsiString.h"
#include "rtl/TDateTime.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sys/mount.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <iterator>
#include <limits>
#include <utility>

using qrtest::expenseRow;

// Qt Test runs the slots in the order they are declared, on one object, so all of them share
// folder_. A test placed before unfinishedFileLeavesTheOldOneAlone() must remove any file it
// writes under a name other than despesas.csv, because that test compares the folder's whole
// listing.
class TestCsvWriter : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test; when it fails, the test itself is skipped.
    void init() { QVERIFY(folder_.isValid()); }

    void writesExactlyThisFile()
    {
        const QString path = folder_.filePath("despesas.csv");
        qr::CsvWriter csv(qrtest::expensesByCompany(), path);
        csv.begin(qrtest::expenseFields());
        csv.row(expenseRow("01", {2024, 1, 5}, "Aluguel", 1234.56));
        csv.row(expenseRow("01", {2024, 1, 10}, "Água; esgoto", -0.5));
        csv.row(expenseRow("02", {2024, 2, 29}, "Nota \"fria\"\nsegunda linha", QVariant()));
        // The file is read below while the writer still exists, so end() alone must have put
        // everything in place.
        csv.end();

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The byte order mark is a literal of its own, as the "E" of "Empresa" would otherwise be
        // read as part of the \xBF escape. Cells follow the report's columns, not the query's
        // order. Records end in CRLF while a line feed inside a cell stays as it is, and the null
        // amount leaves an empty cell after the last separator.
        const QByteArray expected = "\xEF\xBB\xBF"
                                    "Empresa;Vencimento;Histórico;Valor líquido\r\n"
                                    "01;05/01/2024;Aluguel;1234,56\r\n"
                                    "01;10/01/2024;\"Água; esgoto\";-0,50\r\n"
                                    "02;29/02/2024;\"Nota \"\"fria\"\"\nsegunda linha\";\r\n";
        QCOMPARE(file.readAll(), expected);
    }

    // Every kind of value a query gives, in every format, against the bytes the writer has
    // always written for them (tests/qr/data/every-value.csv): the file a spreadsheet already
    // reads must not change when the writing is made faster.
    void everyKindOfValueIsWrittenAsItAlwaysWas()
    {
        const QString path = folder_.filePath("valores.csv");
        {
            qr::CsvWriter csv(everyValueReport(), path);
            csv.begin(everyValueFields());
            for (const QVariantList& row : everyValueRows())
                csv.row(row);
            csv.end();
        }
        // A guard, because a failed QVERIFY returns from the function at once and the file must go
        // in that case too.
        const auto removeFile = qScopeGuard([&] { QFile::remove(path); });
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QFile expected(QStringLiteral(KSV_CSV_EVERY_VALUE));
        QVERIFY2(expected.open(QIODevice::ReadOnly), KSV_CSV_EVERY_VALUE);
        // Splitting at line feeds also cuts cells that hold one, so the number in the message
        // counts pieces of the file, not records.
        const QList<QByteArray> lines = written.readAll().split('\n');
        const QList<QByteArray> wanted = expected.readAll().split('\n');
        // Runs over the shorter of the two, so that the first differing line is reported before
        // the sizes are compared.
        for (qsizetype i = 0; i < std::min(lines.size(), wanted.size()); ++i)
            QVERIFY2(
                lines[i] == wanted[i],
                qPrintable(QStringLiteral("line %1: %2 instead of %3")
                               .arg(i + 1)
                               .arg(QString::fromLatin1(lines[i].toPercentEncoding(" ;,'")),
                                    QString::fromLatin1(wanted[i].toPercentEncoding(" ;,'")))));
        QCOMPARE(lines.size(), wanted.size());
    }

    // Random texts, amounts, counts and dates, each cell against what the formatter and the
    // rules in their plain form make of its value: the writer's own ways of reading each type,
    // and its one pass from UTF-16 to quoted UTF-8, must agree.
    void everyCellIsTheFormattersText()
    {
        using qr::FieldFormat;
        qr::ReportDefinition report;
        report.columns = {{"T", "T", 20, qr::ColumnAlignment::Left, FieldFormat::Text},
                          {"M", "M", 20, qr::ColumnAlignment::Left, FieldFormat::Money},
                          {"I", "I", 20, qr::ColumnAlignment::Left, FieldFormat::Integer},
                          {"D", "D", 20, qr::ColumnAlignment::Left, FieldFormat::Date}};
        const qr::ValueFormatter formatter;
        // The fixed seed gives the same rows on every run, so a failure can be repeated.
        QRandomGenerator random(20);
        QList<QVariantList> rows;
        QByteArray expected = "\xEF\xBB\xBFT;M;I;D\r\n";
        // The long text is 700000 times "ç" and a quote. In UTF-8 "ç" takes two bytes and the
        // doubled quote two more, so the cell comes to 2800000 bytes plus its two outer quotes.
        for (int i = 0; i < 50000; ++i) {
            // One text larger than the writer's buffer, quotes in it, among the first rows.
            const QVariant text = i == 3 ? QVariant(QStringLiteral("ç\"").repeated(700000))
                                         : QVariant(randomText(random));
            // A braced list is evaluated from left to right, which keeps the random sequence the
            // same with every compiler. The integer column gets amounts with fractions as well, to
            // test its rounding.
            const QVariantList row{text, randomAmount(random), randomAmount(random),
                                   randomDate(random)};
            // The text goes by the rules for data. The other three are formatted first and then
            // only quoted where needed, so a negative amount gets no apostrophe in front.
            const QList<QByteArray> cells{
                plainCell(row[0].toString(), Cell::Text),
                plainCell(formatter.csv(row[1], FieldFormat::Money), Cell::Verbatim),
                plainCell(formatter.csv(row[2], FieldFormat::Integer), Cell::Verbatim),
                plainCell(formatter.csv(row[3], FieldFormat::Date), Cell::Verbatim)};
            expected += cells.join(';') + "\r\n";
            rows << row;
        }
        const QString path = folder_.filePath("aleatorio.csv");
        const auto removeFile = qScopeGuard([&] { QFile::remove(path); });
        {
            qr::CsvWriter csv(report, path);
            csv.begin({"T", "M", "I", "D"});
            for (const QVariantList& row : std::as_const(rows))
                csv.row(row);
            csv.end();
        }
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = written.readAll().split('\n');
        const QList<QByteArray> wanted = expected.split('\n');
        // Compared before the loop, which then indexes both lists by the same position.
        QCOMPARE(lines.size(), wanted.size());
        // The first 400 bytes in hexadecimal keep the message short even for the very long cell.
        for (qsizetype i = 0; i < lines.size(); ++i)
            QVERIFY2(lines[i] == wanted[i],
                     qPrintable(QStringLiteral("%1 instead of %2")
                                    .arg(QString::fromLatin1(lines[i].left(400).toHex(' ')),
                                         QString::fromLatin1(wanted[i].left(400).toHex(' ')))));
    }

    // One field as the writer's buffer makes it, as a text (the rules for data) and as the
    // formatter's text of an amount or a date (written as it is), against the bytes in the file.
    void eachFieldFollowsTheRules_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("verbatim");
        // The lambda's parameters turn the literals into exactly the column types; a value
        // streamed with another type would not match its column.
        const auto row = [](const char* name, const QString& field, const QByteArray& text,
                            const QByteArray& verbatim) {
            QTest::newRow(name) << field << text << verbatim;
        };
        // The separator is the semicolon, so a comma alone calls for no quotes.
        row("plain", "Aluguel, sala 2", "Aluguel, sala 2", "Aluguel, sala 2");
        row("empty", "", "", "");
        row("semicolon", "a;b", "\"a;b\"", "\"a;b\"");
        row("quote", "12\" tela", "\"12\"\" tela\"", "\"12\"\" tela\"");
        row("line feed", "a\nb", "\"a\nb\"", "\"a\nb\"");
        // A text drops the carriage return, and so needs no quotes for it.
        row("carriage return", "a\rb", "ab", "\"a\rb\"");
        row("tab", "a\tb", "a b", "a\tb");
        // A text that starts like a formula gets an apostrophe in front, while a formatted value
        // is left alone, or negative amounts would turn into text.
        row("formula", "=1+1", "'=1+1", "=1+1");
        row("negative", "-0,50", "'-0,50", "-0,50");
        row("plus", "+55 11", "'+55 11", "+55 11");
        row("at", "@SUM(A1)", "'@SUM(A1)", "@SUM(A1)");
        // Whether to guard is decided on the field's own first character, before the tab becomes a
        // blank. A leading tab or carriage return therefore counts as a formula start, and a
        // leading blank does not.
        row("tab before a formula", "\t=x", "' =x", "\t=x");
        row("carriage return before a formula", "\r=x", "'=x", "\"\r=x\"");
        // The apostrophe goes inside the outer quotes, as part of the cell's content.
        row("formula in quotes", "=\"a;b\"", "\"'=\"\"a;b\"\"\"", "\"=\"\"a;b\"\"\"");
        row("formula start later", "a=b-c", "a=b-c", "a=b-c");
        row("blank before a formula", " =x", " =x", " =x");
        row("apostrophe", "'já", "'j\xC3\xA1", "'j\xC3\xA1");
        // The explicit length of 9 keeps the closing NUL byte, which the conversion from a plain
        // literal would take for the end.
        row("C0, DEL and C1 controls",
            QStringLiteral("x\x01y\x7Fz") + QChar(0x85) + u'w' + QChar(0), "xyzw",
            QByteArray("x\x01y\x7Fz\xC2\x85w\0", 9));
        // The literals are split because the "a" would otherwise be read as one more digit of the
        // \xA0 escape.
        row("no-break space and line separator", QChar(0xA0) + QStringLiteral("a") + QChar(0x2028),
            "\xC2\xA0"
            "a\xE2\x80\xA8",
            "\xC2\xA0"
            "a\xE2\x80\xA8");
        row("pair", QString::fromUtf8("ó😀"), "\xC3\xB3\xF0\x9F\x98\x80",
            "\xC3\xB3\xF0\x9F\x98\x80");
        // A text drops what kept the pair's halves apart; as it is, each half stands alone.
        row("pair split by a control", QChar(0xD83D) + QStringLiteral("\x01") + QChar(0xDE00),
            "\xF0\x9F\x98\x80", "?\x01?");
        // Half a surrogate pair has no UTF-8 form, so a single "?" stands in its place.
        row("lone surrogates", QChar(0xDE00) + QStringLiteral("a") + QChar(0xD83D), "?a?", "?a?");
    }

    void eachFieldFollowsTheRules()
    {
        QFETCH(QString, field);
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, verbatim);
        // A new buffer for each way of writing. bytes() must equal the field alone, so the first
        // nextField() may not put a separator in front.
        qr::CsvBuffer asText;
        asText.nextField();
        asText.appendText(field);
        QCOMPARE(asText.bytes(), text);
        qr::CsvBuffer asItIs;
        asItIs.nextField();
        asItIs.appendVerbatim(field);
        QCOMPARE(asItIs.bytes(), verbatim);
    }

    void unfinishedFileLeavesTheOldOneAlone()
    {
        const QString path = folder_.filePath("despesas.csv");
        // Opening for writing empties whatever an earlier test left under this name.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("anterior");
        old.close();
        {
            // The writer goes out of scope without end(), as it would when an exception cuts an
            // export short. What it has written so far must then not reach the target.
            qr::CsvWriter csv(qrtest::expensesByCompany(), path);
            csv.begin(qrtest::expenseFields());
            csv.row(expenseRow("01", {2024, 1, 5}, "Aluguel", 1));
        }
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("anterior"));
        // The exact listing also shows that no temporary file was left beside the old one.
        QCOMPARE(QDir(folder_.path()).entryList(QDir::Files), QStringList{"despesas.csv"});
    }

    void unwritableTargetIsReported()
    {
        const QString path = folder_.filePath("no/such/folder/despesas.csv");
        qr::CsvWriter csv(qrtest::expensesByCompany(), path);
        // The writer is constructed outside the try, so it is begin() that has to throw, before
        // any row is given.
        try {
            csv.begin(qrtest::expenseFields());
            // Reached only when begin() didn't throw; QFAIL records the failure and returns.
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
        // The group shows CENTRO and takes its code from CDCENTCUST; neither is a column of the
        // report, so the writer has to add them.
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
        // The expected cells, each at the same position as its source in `histories`.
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
                // Rows 0 to 3 belong to centre 0200 and rows 4 to 7 to 0300.
                const bool second = i >= 4;
                // The two centre values follow the row's own fields, in the order in which begin()
                // was given the names. Only row 0 has the company "-1", a code that looks like a
                // negative number.
                csv.row(expenseRow(i == 0 ? QStringLiteral("-1") : QStringLiteral("01"),
                                   {2024, 1, 5}, histories[i], i % 2 ? -1234.5 : 10.0) +
                        QVariantList{second ? "0300 - Comercial" : "0200 - Administrativo",
                                     second ? "0300" : "0200"});
            }
            csv.end();
        }

        const QList<QStringList> rows = readCsv(path);
        QCOMPARE(rows.size(), histories.size() + 1);
        // A group with a code takes two cells at the start of each row, the code and then the
        // name, ahead of the report's own columns.
        QCOMPARE(rows.first(),
                 (QStringList{"Centro de Custo (código)", "Centro de Custo", "Empresa",
                              "Vencimento", "Histórico", "Valor líquido"}));
        static const QRegularExpression number(QStringLiteral("^-?\\d+,\\d\\d$"));
        // Starts after the header, so rows[i] comes from histories[i - 1]: rows 1 to 4 are centre
        // 0200, and odd rows hold the amounts of even positions, 10,00.
        for (qsizetype i = 1; i < rows.size(); ++i) {
            const QStringList& row = rows[i];
            QCOMPARE(row.size(), 6);
            // "0200 - Administrativo" is written without its code, which already has a cell of its
            // own.
            QCOMPARE(row.mid(0, 2), i <= 4 ? (QStringList{"0200", "Administrativo"})
                                           : (QStringList{"0300", "Comercial"}));
            QCOMPARE(row[4], written[i - 1]);
            QCOMPARE(row[5], i % 2 ? QStringLiteral("10,00") : QStringLiteral("-1234,50"));
            for (const QString& cell : row) {
                // The pattern leaves out \x0a, so a line feed is the one character below the blank
                // that a cell may hold.
                QVERIFY2(
                    !cell.contains(QRegularExpression(QStringLiteral("[\\x00-\\x09\\x0b-\\x1f]"))),
                    qPrintable(cell));
                // A cell that starts like a formula passes only when it is an amount as a whole:
                // "-1234,50" does, "-2+3" would not.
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
        // Declared after `tiny`, so it runs first and the folder is unmounted before QTemporaryDir
        // removes it. MNT_DETACH takes the mount away even when something still holds it open.
        const auto unmount = qScopeGuard([&] { ::umount2(where.constData(), MNT_DETACH); });
        const QString path = QDir(tiny.path()).filePath("despesas.csv");
        // Each row takes 52 bytes, so 20000 of them make about 1 MB, far beyond the 64 KiB there
        // are.
        QCOMPARE(failureWriting(path, 20000), QStringLiteral("Não foi possível gravar o arquivo %1 "
                                                             "(não há espaço livre no disco).")
                                                  .arg(path));
        // The failed write must also clean up after itself: not even a partial file may stay.
        QCOMPARE(QDir(tiny.path()).entryList(QDir::Files), QStringList());
    }

    // A file larger than the process may write (RLIMIT_FSIZE), which needs no root.
    void aFileOverTheSizeLimitIsToldSo()
    {
        const QString path = folder_.filePath("grande.csv");
        rlimit before{};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &before), 0);
        // By default SIGXFSZ ends the process; ignored, it lets the write fail with an error that
        // the writer can report.
        const auto signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = before;
        // Only the soft limit is lowered. The hard one stays, so the process may raise the limit
        // again without root.
        small.rlim_cur = 64 * 1024;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        // The result is kept and compared after the limit and the signal handler are restored: a
        // failed QCOMPARE returns at once and would leave both changed for the tests that follow.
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
    // Text goes by all the rules for data: guard, dropped and replaced characters, quotes.
    // Verbatim goes by the quoting alone.
    enum class Cell { Text, Verbatim };

    // A cell by the rules in their plain form, text to text, then turned into UTF-8 by Qt.
    static QByteArray plainCell(const QString& value, Cell cell)
    {
        using qr::CsvRules;
        const bool text = cell == Cell::Text;
        QString kept;
        // Looks at the value before anything is dropped: "\r=x" gets its apostrophe for the
        // carriage return, then loses that character and ends up as "'=x".
        if (text && !value.isEmpty() && CsvRules::startsAFormula(value.front().unicode()))
            kept += QChar(CsvRules::kFormulaGuard);
        for (const QChar c : value) {
            if (!text)
                kept += c;
            else if (!CsvRules::isDroppedFromText(c.unicode()))
                kept += QChar(CsvRules::inText(c.unicode()));
        }
        // Decided on what is left, not on the original: "a\rb" has become "ab" by now and needs no
        // quotes.
        const bool quote = std::any_of(kept.cbegin(), kept.cend(),
                                       [](QChar c) { return CsvRules::needsQuotes(c.unicode()); });
        if (quote)
            kept = u'"' + kept.replace(u'"', QStringLiteral("\"\"")) + u'"';
        // Converted last and in one piece, so that the halves of a surrogate pair join up once a
        // control character between them has been dropped.
        return kept.toUtf8();
    }

    // The cells of a CSV file as a spreadsheet reads it: ';' between cells, quotes as RFC 4180.
    static QList<QStringList> readCsv(const QString& path)
    {
        QFile file(path);
        // An unreadable file gives no rows, which the caller's check of the row count turns into a
        // failure.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QString text = QString::fromUtf8(file.readAll());
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        QList<QStringList> rows;
        QStringList row;
        QString cell;
        bool inQuotes = false;
        // Goes through the text once with a single state, inside or outside quotes. Inside them,
        // separators and line breaks are plain content.
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (inQuotes) {
                // Two quotes in a row stand for one; the second is stepped over so that it doesn't
                // close the cell.
                if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"')
                    cell += text[++i];
                else if (c == u'"')
                    inQuotes = false;
                else
                    cell += c;
            } else if (c == u'"') {
                inQuotes = true;
            } else if (c == u';') {
                // Hands the finished cell over and leaves an empty one for the next.
                row << std::exchange(cell, QString());
            } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
                // A row is added only at a CRLF outside quotes, so text after the last CRLF is not
                // returned and a file without a closing line end comes out one row short.
                ++i;
                row << std::exchange(cell, QString());
                rows << std::exchange(row, QStringList());
            } else {
                cell += c;
            }
        }
        return rows;
    }

    // A text of the characters the rules treat apart: separators, quotes, formula starts, control
    // characters (C0 and C1), characters of two, three and four UTF-8 bytes, lone surrogates.
    static QString randomText(QRandomGenerator& random)
    {
        // 0x7FF and 0x800 lie on either side of the step from two to three UTF-8 bytes. The
        // surrogates are drawn singly, so most stand alone, but two may happen to meet as a valid
        // pair.
        static const char16_t kUnits[] = {
            u'a',  u'Z',  u'0',  u' ',    u';',    u'"',    u'=',   u'+',   u'-',   u'@',
            u'\t', u'\r', u'\n', u'\x01', u'\x1F', u'\x7F', 0x85,   0x9F,   0xA0,   u'é',
            0x7FF, 0x800, u'中', 0x2028,  0xD83D,  0xDE00,  0xDBFF, 0xDC00, 0xFEFF, 0xFFFF};
        QString text;
        // From 0 to 11 units, so empty texts occur too.
        const int length = random.bounded(12);
        for (int i = 0; i < length; ++i)
            text += QChar(kUnits[random.bounded(int(std::size(kUnits)))]);
        return text;
    }

    // Amounts as databases give them: cents, thousandths (the halves that round away from
    // zero), any double up to the largest a cent count holds and past it, whole numbers.
    static QVariant randomAmount(QRandomGenerator& random)
    {
        const double sign = random.bounded(2) ? -1.0 : 1.0;
        // The six kinds are equally likely.
        switch (random.bounded(6)) {
        case 0:
            return sign * double(random.bounded(100000000)) / 100.0;
        case 1:
            return sign * double(random.bounded(10000000)) / 1000.0;
        case 2:
            // A fraction below 1 times a power of ten from -12 to 16, so both amounts that round
            // to nothing and very large ones come up.
            return sign * random.bounded(1.0) * std::pow(10.0, random.bounded(-12, 17));
        case 3:
            // Whole numbers and exact halves up to 499.5, for the rounding of the integer column.
            return sign * double(random.bounded(1000)) / 2.0;
        case 4:
            // Any 64-bit pattern, negative ones included; many of these are too large for a double
            // to hold exactly.
            return QVariant(qlonglong(random.generate64()));
        default:
            // Just under 1e15, down by 124.875 at most. Doubles of this size lie an eighth apart,
            // so each of these values is exact.
            return sign * (1e15 - double(random.bounded(1000)) / 8.0);
        }
    }

    // ISO date texts, right and wrong, with and without a time; dates of every year.
    static QVariant randomDate(QRandomGenerator& random)
    {
        // Years run from 900 to 10099, past both ends of the years with four digits. Months 0 and
        // 13 and days 0 and 32 make some dates impossible, and a QDate built from those is
        // invalid.
        const int year = random.bounded(900, 10100);
        const int month = random.bounded(14);
        const int day = random.bounded(33);
        if (random.bounded(4) == 0)
            return QDate(year, month, day);
        // The widths are minimums: year 900 is padded to "0900", while 10000 takes five digits.
        QString text = QStringLiteral("%1-%2-%3")
                           .arg(year, 4, 10, QLatin1Char('0'))
                           .arg(month, 2, 10, QLatin1Char('0'))
                           .arg(day, 2, 10, QLatin1Char('0'));
        if (random.bounded(3) == 0)
            text += QStringLiteral(" 10:30:00");
        return text;
    }

    // A report with a column of each format and two groups: one kept by a code that is no
    // column, one by its own text.
    static qr::ReportDefinition everyValueReport()
    {
        using qr::FieldFormat;
        qr::ReportDefinition report;
        report.title = QStringLiteral("Valores");
        // Two titles hold a separator or quotes, so the header line has to be quoted by the same
        // rules as the data.
        report.columns = {
            {"CODIGO", "Código", 20, qr::ColumnAlignment::Left, FieldFormat::Text},
            {"HIST", "Histórico; obs.", 60, qr::ColumnAlignment::Left, FieldFormat::Text},
            {"DATA", "Data", 25, qr::ColumnAlignment::Left, FieldFormat::Date},
            {"VALOR", "Valor \"R$\"", 30, qr::ColumnAlignment::Right, FieldFormat::Money},
            {"QTD", "Qtd.", 15, qr::ColumnAlignment::Right, FieldFormat::Integer},
            {"LISTA", "Lista", 20, qr::ColumnAlignment::Left, FieldFormat::Codes}};
        // The second group has no code field, and its title starts with "=", to bring the formula
        // rule to the header.
        report.groups = {{"GRUPO", "Grupo", FieldFormat::Text, {}, "CDGRUPO"},
                         {"SUB", "=Sub", FieldFormat::Text, {}, {}}};
        return report;
    }

    static QStringList everyValueFields()
    {
        // Differs from the order of the columns on purpose, so values must be found by field name.
        // everyValueRows() has to fill its rows in this same order.
        return {"QTD", "GRUPO", "CDGRUPO", "SUB", "CODIGO", "HIST", "DATA", "VALOR", "LISTA"};
    }

    // Each column's values, taken in turn and combined into rows.
    static QList<QVariantList> everyValueRows()
    {
        // A null that still has the string type, kept apart from the empty text that is also in
        // the lists.
        const QVariant null = QVariant(QMetaType(QMetaType::QString));
        // Also holds numbers, a date and an AnsiString, since a text column may be given a value
        // that is not a QString.
        const QVariantList texts{
            "Aluguel",
            "São Paulo – ação ÇÃÉ",
            QString::fromUtf8("Ω 中文 😀 ő"),
            null,
            "",
            "a;b",
            "12\" tela",
            "\"",
            ";",
            "duas\nlinhas",
            "com\r\nCRLF",
            "tab\taqui",
            "007",
            "=1+1",
            "+55 11",
            "-2",
            "@SUM(A1)",
            "\t=x",
            "\r=x",
            QStringLiteral("x\x01y\x7Fz") + QChar(0x85) + QStringLiteral("w") + QChar(0x9F) +
                QChar(0),
            QChar(0xA0) + QStringLiteral("nbsp") + QChar(0x2028) + QStringLiteral("ls"),
            QString(QChar(0xD800)) + QStringLiteral("só"),
            QStringLiteral("'já"),
            QVariant(qlonglong(42)),
            QVariant(3.5),
            QVariant(QDate(2024, 1, 5)),
            QVariant::fromValue(rtl::AnsiString::fromUnicode(QStringLiteral("Ação; x"))),
            QStringLiteral(" =espaço"),
        };
        // Real dates in several types stand beside texts that only resemble them, such as
        // 2024-02-30, a day that doesn't exist.
        const QVariantList dates{
            "2024-02-29",
            "2024-02-30",
            "2024-01-05 10:30:00",
            "2024-01-05T10:30:00.000",
            "05/01/2024",
            " 2024-03-01",
            "",
            null,
            QDate(2024, 12, 31),
            QDateTime(QDate(2025, 1, 2), QTime(23, 59)),
            QVariant(45292.0),
            QVariant(qlonglong(45292)),
            "0999-01-01",
            "1000-01-01",
            "abc",
            "=HOJE()",
            QVariant::fromValue(rtl::TDateTime::fromDate(QDate(2023, 7, 14))),
            "2024-1-5",
            QDate(),
        };
        // Values like 1.005 and 2.675 have no exact binary form, so the last cent depends on how
        // the rounding is done. The smallest qlonglong is there because its sign cannot be turned
        // without overflow.
        const QVariantList amounts{
            1234.56,
            -0.5,
            0.005,
            1.005,
            2.675,
            -0.004,
            -0.0,
            0.0,
            0.1 + 0.2,
            1e-7,
            99999999999999.99,
            999999999999999.0,
            123456789012345678.0,
            1e29,
            1e300,
            std::nan(""),
            std::numeric_limits<double>::infinity(),
            -std::numeric_limits<double>::infinity(),
            QVariant(qlonglong(15)),
            QVariant(qlonglong(-7)),
            QVariant(3),
            QVariant(std::numeric_limits<qlonglong>::min()),
            "1234.56",
            "1.234,56",
            "  12.5 ",
            "abc",
            "",
            null,
            QVariant::fromValue(rtl::AnsiString("7,5")),
            QVariant(float(0.1f)),
            -1234567.891,
        };
        const QVariantList counts{QVariant(qlonglong(0)),
                                  QVariant(qlonglong(-12)),
                                  2.5,
                                  -2.5,
                                  1e20,
                                  "12",
                                  "1.234",
                                  null,
                                  "x",
                                  7.49999,
                                  0.5};
        const QVariantList codes{"_01__02_", "01", "", null, "_=1_", "__", "_a;b_", "=_1_"};
        // Pairs of a name and its code: names that start with the code, one that doesn't, one that
        // is null, one with nothing after the dash, and one whose code is a number instead of a
        // text.
        const QList<QVariantList> groups{{"0100 - Administração", "0100"},
                                         {null, "0200"},
                                         {"Outro nome", "0300"},
                                         {"0400 - =Fórmula", "0400"},
                                         {"0500 - a;b \"c\"", "0500"},
                                         {"600 - Seiscentos", QVariant(qlonglong(600))},
                                         {"0700 - ", "0700"}};
        const QVariantList subs{"Sub A", null, "=sub", "Sub; B"};

        QList<QVariantList> rows;
        // Twice the longest list, the 31 amounts, gives 62 rows, so every value occurs at least
        // twice, next to different neighbours.
        const qsizetype count = 2 * std::max({texts.size(), dates.size(), amounts.size()});
        for (qsizetype i = 0; i < count; ++i) {
            // The group changes every 9 rows, so 62 rows just reach the seventh; the inner group
            // changes every 3.
            const QVariantList& group = groups[(i / 9) % groups.size()];
            // The lists have different lengths and so drift against each other. The step of 5
            // shares no factor with the 28 texts, so the code column goes through all of them too.
            // A value added to a list shifts the combinations, and the expected file then no
            // longer matches.
            rows << QVariantList{counts[i % counts.size()],
                                 group[0],
                                 group[1],
                                 subs[(i / 3) % subs.size()],
                                 texts[(i * 5) % texts.size()],
                                 texts[i % texts.size()],
                                 dates[i % dates.size()],
                                 amounts[i % amounts.size()],
                                 codes[i % codes.size()]};
        }
        return rows;
    }

    // The message of the failure that writing that many rows meets; empty when none.
    static QString failureWriting(const QString& path, int rows)
    {
        // The writer lives inside the try, so it is already destroyed when the message is
        // returned, and the callers can check what it left in the folder.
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

    // Lives as long as the test object and is deleted with everything in it at the end of the run.
    QTemporaryDir folder_;
};

// Runs on a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestCsvWriter)
#include "tst_csvwriter.moc"
