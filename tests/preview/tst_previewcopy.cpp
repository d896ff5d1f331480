// The preview's fits and copy, in its real window: "Ajustar à largura" and "Página inteira" and
// the choice a next preview opens with; Ctrl+C of rows chosen with the mouse (a drag, a Shift
// press) or Ctrl+A against the CSV's cells for the same run, and of a page's text. On SQLite
// files of the test's own.
#include "ExpenseDatabase.h"
#include "OpenPreviews.h"
#include "PdfText.h"
#include "PreviewRequests.h"

#include "qr/ReportOutput.h"
#include "qr/ReportPreview.h"
#include "vcl/TApplication.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

class TestPreviewCopy : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        database_.emplace();
        QVERIFY2(database_->isValid(), qPrintable(database_->errorString()));
        QVERIFY2(database_->insertMany(300), qPrintable(database_->errorString()));
        QApplication::clipboard()->clear();
    }

    void cleanup()
    {
        qrtest::deleteOpenPreviews();
        database_.reset();
    }

    // Each fit fills the view its way and follows its size; the choice made is the one a next
    // preview opens with, a zoom step's too.
    void fitsAreKeptForTheNextPreview()
    {
        vcl::CreateApplication();
        const auto gone = qScopeGuard([] { vcl::DestroyApplication(); });
        QSignalSpy chosen(vcl::Application(), &vcl::TApplication::PreviewZoomChosen);
        QPointer<qr::ReportPreview> preview = open();
        QTRY_VERIFY_WITH_TIMEOUT(!preview->isRunning(), 10000);
        QCOMPARE(accessibleName(preview, "btnPaginaInteira"), QStringLiteral("Página inteira"));
        QCOMPARE(accessibleName(preview, "btnAjustarLargura"), QStringLiteral("Ajustar à largura"));

        QTest::mouseClick(preview->findChild<QPushButton*>("btnPaginaInteira"), Qt::LeftButton);
        QVERIFY(wholePageShows(preview));
        QCOMPARE(vcl::Application()->PreviewZoom(), QStringLiteral("pagina"));
        preview->window()->resize(700, 900);
        QTRY_VERIFY(wholePageShows(preview));
        preview->closeWindow();
        QTRY_VERIFY(!preview);

        preview = open();
        QTRY_VERIFY_WITH_TIMEOUT(!preview->isRunning(), 10000);
        QVERIFY(wholePageShows(preview));
        QTest::keyClick(view(preview), Qt::Key_0, Qt::ControlModifier); // to the width
        QCOMPARE(vcl::Application()->PreviewZoom(), QStringLiteral("largura"));
        const int room = view(preview)->viewport()->width();
        QVERIFY2(pageImage(preview).width() <= room && pageImage(preview).width() >= room - 30,
                 qPrintable(QStringLiteral("%1 in %2").arg(pageImage(preview).width()).arg(room)));
        QTest::keyClick(view(preview), Qt::Key_Plus, Qt::ControlModifier);
        const qreal stepped = preview->zoom();
        // kept to four places
        QVERIFY(qAbs(vcl::Application()->PreviewZoom().toDouble() - stepped) < 1e-4);
        preview->closeWindow();
        QTRY_VERIFY(!preview);

        preview = open();
        QVERIFY(qAbs(preview->zoom() - stepped) < 1e-4);
        QCOMPARE(chosen.count(), 3);
    }

    // Rows chosen by a drag or a Shift press over them, copied: tab-separated lines whose cells
    // are the CSV's cells of those rows, and they are the page's rows in its order.
    void copiedRowsAreTheCsvCells_data()
    {
        QTest::addColumn<bool>("drag");
        QTest::newRow("a drag") << true;
        QTest::newRow("a Shift press") << false;
    }

    void copiedRowsAreTheCsvCells()
    {
        QFETCH(bool, drag);
        const QStringList pdf = exportedPages();
        QPointer<qr::ReportPreview> preview = open();
        QTRY_VERIFY_WITH_TIMEOUT(!preview->isRunning(), 10000);
        const QMap<QString, QString> csv = csvLines(*preview);
        preview->showPage(2);
        const QStringList entries = entriesOf(pdf.value(1));
        QVERIFY(entries.size() > 10);

        QWidget* page = preview->findChild<QLabel*>(QStringLiteral("lblPaginaVisualizada"));
        QTest::mousePress(page, Qt::LeftButton, {}, rowCentre(*preview, 2, 3));
        if (drag) {
            QMouseEvent move(QEvent::MouseMove, rowCentre(*preview, 2, 7),
                             page->mapToGlobal(rowCentre(*preview, 2, 7)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(page, &move);
            QTest::mouseRelease(page, Qt::LeftButton, {}, rowCentre(*preview, 2, 7));
        } else {
            QTest::mouseRelease(page, Qt::LeftButton, {}, rowCentre(*preview, 2, 3));
            QTest::mouseClick(page, Qt::LeftButton, Qt::ShiftModifier, rowCentre(*preview, 2, 7));
        }
        QTest::keyClick(view(preview), Qt::Key_C, Qt::ControlModifier);

        const QStringList lines = copiedLines();
        QCOMPARE(lines.size(), 5);
        QStringList copiedEntries;
        for (const QString& line : lines) {
            // company, due date, entry, value (the company is the group's code already)
            const QStringList cells = line.split(u'\t');
            copiedEntries << cells.value(2);
            QVERIFY2(csv.contains(cells.value(2)), qPrintable(line));
            QCOMPARE(cells, csv.value(cells.value(2)).split(u';'));
        }
        QCOMPARE(copiedEntries, entries.mid(3, 5));
    }

    // Ctrl+A chooses every row of the page; with none chosen, Ctrl+C copies the page's text.
    void everyRowOrThePageText()
    {
        const QStringList pdf = exportedPages();
        QPointer<qr::ReportPreview> preview = open();
        QTRY_VERIFY_WITH_TIMEOUT(!preview->isRunning(), 10000);
        preview->showPage(2);
        view(preview)->setFocus();

        QTest::keyClick(view(preview), Qt::Key_C, Qt::ControlModifier);
        const QString text = QApplication::clipboard()->text();
        QVERIFY2(text.startsWith(
                     QStringLiteral("Despesas por empresa\tPágina 2 de %1\r\n").arg(pdf.size())),
                 qPrintable(text.left(200)));
        QCOMPARE(entriesOf(text), entriesOf(pdf.value(1)));

        QTest::keyClick(view(preview), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(view(preview), Qt::Key_C, Qt::ControlModifier);
        QStringList entries;
        for (const QString& line : copiedLines())
            entries << line.split(u'\t').value(2);
        QCOMPARE(entries, entriesOf(pdf.value(1)));
    }

private:
    qr::ReportPreview* open()
    {
        qr::ReportPreview* preview =
            qr::ReportPreview::open(qrtest::companyRequest(database_->database()), nullptr);
        QApplication::setActiveWindow(preview);
        if (!QTest::qWaitForWindowActive(preview))
            qWarning("the preview is not the active window");
        return preview;
    }

    static QScrollArea* view(qr::ReportPreview* preview)
    {
        return preview->findChild<QScrollArea*>();
    }

    static QString accessibleName(qr::ReportPreview* preview, const char* name)
    {
        const auto* widget = preview->findChild<QWidget*>(name);
        return widget ? widget->accessibleName() : QString();
    }

    static QImage pageImage(qr::ReportPreview* preview)
    {
        return preview->findChild<QLabel*>(QStringLiteral("lblPaginaVisualizada"))
            ->pixmap()
            .toImage();
    }

    // The page fits the view and fills it one way.
    static bool wholePageShows(qr::ReportPreview* preview)
    {
        const QSize room = view(preview)->viewport()->size();
        const QSize image = pageImage(preview).size();
        return image.width() <= room.width() && image.height() <= room.height() &&
               (image.width() >= room.width() - 30 || image.height() >= room.height() - 30);
    }

    // The middle of row `row` of a page as the view shows it: its cells' boxes in the layout's
    // units (300 dpi), scaled to the screen's resolution at the zoom.
    static QPoint rowCentre(const qr::ReportPreview& preview, int page, int row)
    {
        const qreal scale =
            (preview.logicalDpiX() > 0 ? preview.logicalDpiX() : 96.0) * preview.zoom() / 300.0;
        QRectF box;
        for (const qr::PageText& drawn : preview.document().pageTexts(page)) {
            if (drawn.row == row)
                box = box.isNull() ? drawn.box : box.united(drawn.box);
        }
        return (box.center() * scale).toPoint();
    }

    static QStringList copiedLines()
    {
        QStringList lines = QApplication::clipboard()->text().split(QStringLiteral("\r\n"));
        if (!lines.isEmpty() && lines.constLast().isEmpty())
            lines.removeLast();
        return lines;
    }

    // The preview's CSV export, line by line, keyed by the line's entry ("Lançamento N").
    QMap<QString, QString> csvLines(qr::ReportPreview& preview)
    {
        const QString path = folder_.filePath(QStringLiteral("copia.csv"));
        QMap<QString, QString> lines;
        if (!preview.exportCsv(path))
            return lines;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return lines;
        for (const QString& line : QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n")))
            lines.insert(line.split(u';').value(2), line);
        return lines;
    }

    QStringList exportedPages()
    {
        const QString path = folder_.filePath(QStringLiteral("copia.pdf"));
        if (!qr::ReportOutput::exportPdf(qrtest::companyRequest(database_->database()), path,
                                         nullptr))
            return {};
        return qrtest::pdfPages(path);
    }

    static QStringList entriesOf(const QString& page)
    {
        QStringList found;
        static const QRegularExpression entry(QStringLiteral("Lançamento \\d+"));
        for (auto match = entry.globalMatch(page); match.hasNext();)
            found << match.next().captured(0);
        return found;
    }

    std::optional<qrtest::ExpenseDatabase> database_;
    QTemporaryDir folder_;
};

QTEST_MAIN(TestPreviewCopy)
#include "tst_previewcopy.moc"
