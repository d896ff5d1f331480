// The finder over a document whose pages come one at a time, as a run makes them; its index of
// the pages' texts against the pages as they are laid out: every count, page by page, what the
// texts each page draws hold (qr::CountMatches), whether the index holds the pages, holds them
// only in part, or cannot be made; pages indexed before the run was whole (their number "de …")
// still found as they show afterwards; the index file gone with the finder.
#include "ReportFixtures.h"

#include "qr/PageFinder.h"
#include "qr/ReportDocument.h"
#include "qr/TextMatches.h"

#include "rtl/TextFolding.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QDateTime kPrintedAt(QDate(2024, 1, 15), QTime(10, 30));
constexpr int kRows = 400;
constexpr int kWaitMs = 30000;

QString description(int n)
{
    if (n % 97 == 0)
        return QStringLiteral("São João ☃ %1").arg(n);
    if (n % 89 == 0)
        return QStringLiteral("linha\nquebrada %1").arg(n);
    if (n == 333)
        return QStringLiteral("meia ") + QChar(0xD800) + QStringLiteral(" letra");
    return QStringLiteral("Lançamento %1").arg(n);
}

// Rows of several companies over several pages; the document not ended.
std::shared_ptr<qr::ReportDocument> begunDocument()
{
    auto document = std::make_shared<qr::ReportDocument>(qrtest::expensesByCompany(), QStringList(),
                                                         kPrintedAt);
    document->begin(qrtest::expenseFields());
    for (int n = 1; n <= kRows; ++n)
        document->row(qrtest::expenseRow(QStringLiteral("0%1").arg(1 + n / 150), {2024, 1, 5},
                                         description(n), 10.5 + n));
    return document;
}

// Per page, what the texts the page draws hold of `sought`.
std::vector<int> laidOutCounts(const qr::ReportDocument& document, const QString& sought)
{
    std::vector<int> counts;
    const QString folded = rtl::FoldedForComparison(sought);
    for (int page = 1; page <= document.pagesMade(); ++page)
        counts.push_back(qr::CountMatches(document.pageTexts(page), folded));
    return counts;
}

std::vector<int> foundCounts(qr::PageFinder& finder, const QString& sought, int pages)
{
    finder.find(sought, pages / 2, pages);
    if (!QTest::qWaitFor([&] { return !finder.isCounting(); }, kWaitMs))
        return {};
    std::vector<int> counts;
    for (int page = 1; page <= pages; ++page)
        counts.push_back(finder.hitsOn(page));
    return counts;
}

QStringList indexFiles(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("ksv-procura-*")}, QDir::Files);
}

} // namespace

class TestPageFinder : public QObject {
    Q_OBJECT

private slots:
    void eachPageMadeAfterTheFindBeganIsCounted()
    {
        auto document = std::make_shared<qr::ReportDocument>(
            qrtest::expensesByCompany(), QStringList{}, QDateTime(QDate(2024, 1, 15), {10, 30}));
        document->begin(qrtest::expenseFields());
        for (int i = 0; i < 300; ++i)
            document->row(qrtest::expenseRow(QStringLiteral("01"), QDate(2024, 1, 5),
                                             QStringLiteral("Item %1").arg(i), 10));
        document->end();
        const int pages = document->pagesMade();
        QVERIFY(pages >= 4);

        qr::PageFinder finder(document);
        finder.find(QStringLiteral("item"), 1, 2);
        QTRY_VERIFY(!finder.isCounting());
        QCOMPARE(finder.hitsOn(3), -1);
        for (int made = 3; made <= pages; ++made) {
            finder.pagesMade(made);
            QTRY_VERIFY2(finder.hitsOn(made) > 0, qPrintable(QString::number(made)));
        }
        QTRY_VERIFY(!finder.isCounting());
        QCOMPARE(finder.total(), 300);
    }

    void countsAreThoseOfThePagesLaidOut_data()
    {
        QTest::addColumn<QString>("sought");
        QTest::newRow("a row's text, accents left out") << "lancamento 1";
        QTest::newRow("beyond Windows-1252") << "SÃO JOÃO ☃";
        QTest::newRow("one letter") << "a";
        QTest::newRow("an amount") << "0,5";
        QTest::newRow("the page's number") << "página 2 de";
        QTest::newRow("the page total, once known") << "de {total}";
        QTest::newRow("the page total, before") << "de …";
        QTest::newRow("across two texts") << "lancamento 1lancamento";
        QTest::newRow("a line break") << "linha\nquebrada";
        QTest::newRow("half a letter") << QString(QChar(0xD800));
        QTest::newRow("around half a letter") << "letra";
    }

    // The index made while the run went on (the pages numbered "de …"), the run then whole:
    // the counts of an indexed finder and of one whose index cannot be made (every page laid
    // out from the spool) are each page's own.
    void countsAreThoseOfThePagesLaidOut()
    {
        QFETCH(QString, sought);
        QTemporaryDir folder;
        const std::shared_ptr<qr::ReportDocument> document = begunDocument();
        qr::PageFinder indexed(document, folder.path());
        qr::PageFinder unindexed(document, folder.filePath(QStringLiteral("nenhuma")));
        const int before = document->pagesMade();
        QVERIFY(before > 3);
        indexed.pagesMade(before);
        QVERIFY(QTest::qWaitFor([&] { return indexed.pagesIndexed() == before; }, kWaitMs));
        document->end();
        const int pages = document->pagesMade();
        QVERIFY(pages > before);
        indexed.pagesMade(pages);
        unindexed.pagesMade(pages);
        QVERIFY(QTest::qWaitFor([&] { return indexed.pagesIndexed() == pages; }, kWaitMs));
        QCOMPARE(unindexed.pagesIndexed(), 0);

        sought.replace(QStringLiteral("{total}"), QString::number(pages));
        const std::vector<int> expected = laidOutCounts(*document, sought);
        QCOMPARE(foundCounts(indexed, sought, pages), expected);
        QCOMPARE(foundCounts(unindexed, sought, pages), expected);
    }

    // The index holds part of the pages (the run goes on): the rest are laid out, and each
    // page made later is counted as it comes.
    void anIndexInPartAndPagesMadeLater()
    {
        QTemporaryDir folder;
        const std::shared_ptr<qr::ReportDocument> document = begunDocument();
        qr::PageFinder finder(document, folder.path());
        const int before = document->pagesMade();
        finder.pagesMade(2);
        QVERIFY(QTest::qWaitFor([&] { return finder.pagesIndexed() == 2; }, kWaitMs));
        QVERIFY(finder.pagesIndexed() < before);
        const QString sought = QStringLiteral("lançamento 3");
        finder.find(sought, 1, before);
        document->end();
        finder.pagesMade(document->pagesMade());
        QVERIFY(QTest::qWaitFor([&] { return !finder.isCounting(); }, kWaitMs));
        std::vector<int> counts;
        for (int page = 1; page <= document->pagesMade(); ++page)
            counts.push_back(finder.hitsOn(page));
        QCOMPARE(counts, laidOutCounts(*document, sought));
    }

    // The index file is there while the finder is and goes with it.
    void theIndexFileGoesWithTheFinder()
    {
        QTemporaryDir folder;
        const std::shared_ptr<qr::ReportDocument> document = begunDocument();
        {
            qr::PageFinder finder(document, folder.path());
            finder.pagesMade(document->pagesMade());
            QVERIFY(QTest::qWaitFor([&] { return finder.pagesIndexed() > 0; }, kWaitMs));
            QCOMPARE(indexFiles(folder.path()).size(), 1);
        }
        QCOMPARE(indexFiles(folder.path()), QStringList());
    }
};

QTEST_MAIN(TestPageFinder)
#include "tst_pagefinder.moc"
