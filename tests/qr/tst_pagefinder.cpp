#include "ReportFixtures.h"

#include "qr/PageFinder.h"
#include "qr/ReportDocument.h"

#include <QTest>

#include <memory>

// The finder over a document whose pages come one at a time, as a run makes them.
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
};

QTEST_MAIN(TestPageFinder)
#include "tst_pagefinder.moc"
