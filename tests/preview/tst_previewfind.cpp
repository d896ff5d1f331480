// Find in the report preview, in its real window by keyboard: every page's text sought with
// accents and case aside, the occurrences counted against the PDF's text and stepped through
// with F3, Shift+F3, Enter and Shift+Enter, Esc closing the bar only; an occurrence on a page
// made after the find began, while the run goes on; a run that fails while a find counts; the
// preview closed during a count. On SQLite files of the test's own.
#include "ExpenseDatabase.h"
#include "OpenPreviews.h"
#include "PdfText.h"
#include "PreviewRequests.h"

#include "qr/CountText.h"
#include "qr/ReportDocument.h"
#include "qr/ReportOutput.h"
#include "qr/ReportPreview.h"
#include "qr/TextMatches.h"

#include "rtl/TextFolding.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <numeric>
#include <optional>

class TestPreviewFind : public QObject {
    Q_OBJECT

private slots:
    // The preview's files (its spool, its index of the pages' texts) in a folder of the test's.
    void initTestCase()
    {
        QVERIFY(temporary_.isValid());
        qputenv("TMPDIR", QFile::encodeName(temporary_.path()));
    }

    void init()
    {
        database_.emplace();
        QVERIFY2(database_->isValid(), qPrintable(database_->errorString()));
    }

    void cleanup()
    {
        qrtest::deleteOpenPreviews();
        database_.reset();
    }

    // Where an occurrence is in the text as shown, however the text folds.
    void occurrencesAreFoundInTheTextShown_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sought");
        QTest::addColumn<QString>("ranges");
        QTest::newRow("accents and case") << "Transportes São João"
                                          << "SAO JOAO"
                                          << "12+8";
        QTest::newRow("two, apart") << "Açaí e açai"
                                    << "acai"
                                    << "0+4 7+4";
        QTest::newRow("none") << "Lançamento 12"
                              << "lançamento 13"
                              << "";
        QTest::newRow("beyond Latin-1") << "Łódź, ŁÓDŹ"
                                        << "łodz"
                                        << "0+4 6+4";
        QTest::newRow("a mark of its own") << QString::fromUtf8("Sa\xCC\x83o Paulo") << "sao"
                                           << "0+4";
        QTest::newRow("a snowman") << "São João ☃ e mais"
                                   << "joão ☃"
                                   << "4+6";
        QTest::newRow("empty") << "Lançamento"
                               << ""
                               << "";
    }

    void occurrencesAreFoundInTheTextShown()
    {
        QFETCH(QString, text);
        QFETCH(QString, sought);
        QFETCH(QString, ranges);
        QStringList found;
        const QString folded = rtl::FoldedForComparison(sought);
        for (const auto& [start, length] : qr::MatchRanges(text, folded))
            found << QStringLiteral("%1+%2").arg(start).arg(length);
        QCOMPARE(found.join(u' '), ranges);
        QCOMPARE(qr::CountMatches(text, folded), found.size());
    }

    // Ctrl+F, a text typed without its accents and in another case: as many occurrences as the
    // PDF's text of the same rows holds, highlighted on the page; F3 and Enter go forward,
    // Shift+F3 and Shift+Enter back, round past the last; Esc closes the bar, not the preview.
    void findCountsAndStepsThroughEveryPage()
    {
        QVERIFY2(database_->insertMany(300), qPrintable(database_->errorString()));
        const QStringList pdf = exportedPages();
        QVERIFY(pdf.size() >= 3);
        QMap<int, int> expected; // by page, "Lançamento 29" and 290 to 299
        for (int page = 0; page < pdf.size(); ++page) {
            const int count = static_cast<int>(pdf[page].count(QStringLiteral("Lançamento 29")));
            if (count > 0)
                expected[page + 1] = count;
        }
        QCOMPARE(std::accumulate(expected.begin(), expected.end(), 0), 11);
        QPointer<qr::ReportPreview> preview = open(request());
        QTRY_VERIFY_WITH_TIMEOUT(!preview->isRunning(), 10000);
        QCOMPARE(preview->pageCount(), pdf.size());

        QLineEdit* edit = openFind(preview);
        type(edit, QStringLiteral("LANCAMENTO 29"));
        QTRY_COMPARE_WITH_TIMEOUT(countText(preview), QStringLiteral("11 ocorrências"), 10000);
        QTRY_COMPARE(preview->currentPage(), expected.firstKey());
        QVERIFY(highlighted(preview));

        QList<int> forward;
        for (int step = 0; step < 11; ++step) {
            forward << preview->currentPage();
            QTest::keyClick(step % 2 ? edit : view(preview),
                            step % 2 ? Qt::Key_Return : Qt::Key_F3);
        }
        QCOMPARE(preview->currentPage(), expected.firstKey()); // round again to the first
        QList<int> wanted;
        for (auto page = expected.begin(); page != expected.end(); ++page)
            wanted << QList<int>(page.value(), page.key());
        QCOMPARE(forward, wanted);
        QTest::keyClick(view(preview), Qt::Key_F3, Qt::ShiftModifier); // back to the last
        QCOMPARE(preview->currentPage(), expected.lastKey());
        QTest::keyClick(edit, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(preview->currentPage(), wanted.at(wanted.size() - 2));

        // Esc in the bar closes the bar and keeps the preview; then Esc closes the preview.
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Escape);
        QVERIFY(!edit->isVisible());
        QVERIFY(preview && preview->isVisible());
        QVERIFY(!highlighted(preview));
        QTest::keyClick(view(preview), Qt::Key_Escape);
        QTRY_VERIFY(!preview);
    }

    // Begun on a later page, a find counts every page, those before it too; from the page's first
    // occurrence, Shift+F3 goes back to the page before that has one.
    void findFromALaterPageCountsEveryPageAndGoesBack()
    {
        QVERIFY2(database_->insertMany(300), qPrintable(database_->errorString()));
        const QStringList pdf = exportedPages();
        QMap<int, int> expected; // by page: "Lançamento 1", 10 to 19 and 100 to 199
        for (int page = 0; page < pdf.size(); ++page) {
            const int count = static_cast<int>(pdf[page].count(QStringLiteral("Lançamento 1")));
            if (count > 0)
                expected[page + 1] = count;
        }
        QVERIFY(expected.size() >= 3);
        const int total = std::accumulate(expected.begin(), expected.end(), 0);
        QPointer<qr::ReportPreview> preview = open(request());
        QTRY_VERIFY_WITH_TIMEOUT(!preview->isRunning(), 10000);
        const QList<int> withHits = expected.keys();
        preview->showPage(withHits.at(2));

        QLineEdit* edit = openFind(preview);
        type(edit, QStringLiteral("lancamento 1"));
        QTRY_COMPARE_WITH_TIMEOUT(countText(preview), QStringLiteral("%1 ocorrências").arg(total),
                                  10000);
        QTRY_COMPARE(preview->currentPage(), withHits.at(2)); // its first occurrence
        QTest::keyClick(view(preview), Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(preview->currentPage(), withHits.at(1)); // the last one of the page before
    }

    // Accents, case and text Windows-1252 cannot hold, on every page's heading and rows.
    void findFoldsAccentsAndCase_data()
    {
        QTest::addColumn<QString>("sought");
        QTest::addColumn<QString>("count");
        QTest::newRow("the title, in capitals") << "DESPESAS POR EMPRESA"
                                                << "pages";
        QTest::newRow("accents left out") << "historico"
                                          << "pages";
        QTest::newRow("accents put in") << "Lãnçâmêntó 300"
                                        << "1 ocorrência";
        QTest::newRow("beyond Windows-1252") << "São João ☃"
                                             << "Nenhuma ocorrência";
        QTest::newRow("a row's amount") << "0,5"
                                        << "countInPdf";
    }

    void findFoldsAccentsAndCase()
    {
        QFETCH(QString, sought);
        QFETCH(QString, count);
        QVERIFY2(database_->insertMany(300), qPrintable(database_->errorString()));
        const QStringList pdf = exportedPages();
        if (count == u"pages")
            count = QStringLiteral("%1 ocorrências").arg(pdf.size());
        if (count == u"countInPdf") {
            const qsizetype inPdf = pdf.join(u'\n').count(sought);
            QVERIFY(inPdf > 1);
            count = QStringLiteral("%1 ocorrências").arg(inPdf);
        }
        QPointer<qr::ReportPreview> preview = open(request());
        QTRY_VERIFY_WITH_TIMEOUT(!preview->isRunning(), 10000);
        QLineEdit* edit = openFind(preview);
        type(edit, sought);
        QCOMPARE(edit->text(), sought);
        QTRY_COMPARE_WITH_TIMEOUT(countText(preview), count, 10000);
    }

    // A text found only on a page made after the find began: the run goes on, the count says
    // so, and the page with it is shown highlighted.
    void findReachesPagesMadeWhileTheRunGoesOn()
    {
        QPointer<qr::ReportPreview> preview = open(qrtest::endless(request()));
        QTRY_VERIFY_WITH_TIMEOUT(preview->pageCount() > 0, 10000);
        const int madeBefore = preview->pageCount();
        // A row some thousand rows past what the pages made hold (about 50 a page).
        const int row = (madeBefore + 2) * 60 + 5000;
        QSignalSpy shown(preview.data(), &qr::ReportPreview::hitShown);
        QLineEdit* edit = openFind(preview);
        type(edit, QStringLiteral("lancamento %1").arg(row));
        QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), 20000);
        QVERIFY(preview->isRunning());
        QVERIFY(preview->currentPage() > madeBefore);
        QVERIFY(highlighted(preview));
        QVERIFY2(countText(preview).contains(QStringLiteral("até aqui")),
                 qPrintable(countText(preview)));
        QVERIFY2(pageText(preview, preview->currentPage())
                     .contains(QStringLiteral("Lançamento %1").arg(row)),
                 qPrintable(QString::number(preview->currentPage())));
        preview->cancel();
        QTRY_VERIFY_WITH_TIMEOUT(!preview->isRunning(), 5000);
    }

    // A run that fails while a find counts: the count covers the pages made and ends; it does
    // not claim more, nor wait for pages that never come.
    void aFindWhileTheRunFails()
    {
        QPointer<qr::ReportPreview> preview = open(qrtest::failingAt(request(), 3000));
        QLineEdit* edit = openFind(preview);
        type(edit, QStringLiteral("lançamento 12"));
        QTRY_VERIFY_WITH_TIMEOUT(!preview->isRunning(), 20000);
        QVERIFY2(preview->statusText().contains(QStringLiteral("O relatório parou")),
                 qPrintable(preview->statusText()));
        // 12, 120 to 129 and 1200 to 1299: every row before the failing one is on a page.
        QTRY_COMPARE_WITH_TIMEOUT(countText(preview), QStringLiteral("111 ocorrências"), 10000);
    }

    // Closing the preview while a find counts over a run that goes on: both end, nothing is
    // left running.
    void closingDuringAFindCount()
    {
        QPointer<qr::ReportPreview> preview = open(qrtest::endless(request()));
        QTRY_VERIFY_WITH_TIMEOUT(preview->pageCount() > 3, 10000);
        QLineEdit* edit = openFind(preview);
        type(edit, QStringLiteral("a"));
        QTRY_VERIFY_WITH_TIMEOUT(countText(preview).contains(QStringLiteral("procurando")) &&
                                     !countText(preview).startsWith(QStringLiteral("Nenhuma")),
                                 10000);
        QElapsedTimer clock;
        clock.start();
        preview->closeWindow();
        QTRY_VERIFY(!preview);
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    }

    // Closing the preview while its pages are being indexed (a run without end, the index file
    // seen growing): the index stops and its file goes with the preview.
    void closingWhileThePagesAreIndexed()
    {
        QPointer<qr::ReportPreview> preview = open(qrtest::endless(request()));
        QTRY_VERIFY_WITH_TIMEOUT(preview->pageCount() > 3, 10000);
        qint64 seen = 0;
        QTRY_VERIFY_WITH_TIMEOUT((seen = indexBytes()) > 0, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(indexBytes() > seen, 10000);
        preview->closeWindow();
        QTRY_VERIFY(!preview);
        QTRY_COMPARE(indexBytes(), -1);
    }

    // A run cancelled while the pages are indexed: the find counts the pages made, as the PDF
    // of the same rows has them.
    void aFindAfterTheRunIsCancelled()
    {
        QPointer<qr::ReportPreview> preview = open(qrtest::endless(request()));
        QTRY_VERIFY_WITH_TIMEOUT(preview->pageCount() > 5, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(indexBytes() > 0, 10000);
        preview->cancel();
        QTRY_VERIFY_WITH_TIMEOUT(!preview->isRunning(), 10000);
        qsizetype expected = 0;
        preview->document().readTexts(
            1, preview->pageCount(), [&expected](int, std::vector<qr::PageText>&& texts) {
                for (const qr::PageText& drawn : texts)
                    expected += drawn.text.count(QStringLiteral("Lançamento 1"));
                return true;
            });
        QVERIFY(expected > 1);
        QLineEdit* edit = openFind(preview);
        type(edit, QStringLiteral("LANCAMENTO 1"));
        QTRY_COMPARE_WITH_TIMEOUT(
            countText(preview),
            qr::CountText(expected, QStringLiteral("ocorrência"), QStringLiteral("ocorrências")),
            20000);
    }

private:
    qr::ReportRequest request() const { return qrtest::companyRequest(database_->database()); }

    static qr::ReportPreview* open(const qr::ReportRequest& request)
    {
        qr::ReportPreview* preview = qr::ReportPreview::open(request, nullptr);
        QApplication::setActiveWindow(preview);
        if (!QTest::qWaitForWindowActive(preview))
            qWarning("the preview is not the active window");
        return preview;
    }

    static QWidget* view(qr::ReportPreview* preview) { return preview->findChild<QScrollArea*>(); }

    // Ctrl+F on the page: the bar's text has the focus.
    static QLineEdit* openFind(qr::ReportPreview* preview)
    {
        view(preview)->setFocus();
        QTest::keyClick(view(preview), Qt::Key_F, Qt::ControlModifier);
        auto* edit = preview->findChild<QLineEdit*>(QStringLiteral("edtProcurar"));
        if (edit && !edit->isVisible())
            qWarning("the find bar did not open");
        return edit;
    }

    // Each character as a keyboard sends it, past what Qt Test's key map knows.
    static void type(QWidget* edit, const QString& text)
    {
        for (const QChar character : text)
            QTest::sendKeyEvent(QTest::Click, edit,
                                static_cast<Qt::Key>(character.toUpper().unicode()),
                                QString(character), Qt::NoModifier);
    }

    static QString countText(qr::ReportPreview* preview)
    {
        return preview->findChild<QLabel*>(QStringLiteral("lblOcorrencias"))->text();
    }

    // The page on screen has a highlight's colour on it: the page itself is black on white.
    static bool highlighted(qr::ReportPreview* preview)
    {
        const QImage page =
            preview->findChild<QLabel*>(QStringLiteral("lblPaginaVisualizada"))->pixmap().toImage();
        for (int y = 0; y < page.height(); y += 2) {
            for (int x = 0; x < page.width(); x += 2) {
                const QColor colour = page.pixelColor(x, y);
                if (colour.red() > 200 && colour.blue() < 120)
                    return true;
            }
        }
        return false;
    }

    QStringList exportedPages()
    {
        const QString path = folder_.filePath(QStringLiteral("procura.pdf"));
        if (!qr::ReportOutput::exportPdf(request(), path, nullptr))
            return {};
        return qrtest::pdfPages(path);
    }

    static QString pageText(qr::ReportPreview* preview, int number)
    {
        QString text;
        for (const qr::PageText& drawn : preview->document().pageTexts(number))
            text += drawn.text + u'\n';
        return text;
    }

    // The size of the preview's index file; -1 when there is none.
    qint64 indexBytes() const
    {
        const QFileInfoList files =
            QDir(temporary_.path()).entryInfoList({QStringLiteral("ksv-procura-*")}, QDir::Files);
        return files.isEmpty() ? -1 : files.first().size();
    }

    std::optional<qrtest::ExpenseDatabase> database_;
    QTemporaryDir folder_;
    QTemporaryDir temporary_;
};

QTEST_MAIN(TestPreviewFind)
#include "tst_previewfind.moc"
