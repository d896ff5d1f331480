#include "ExpenseDatabase.h"
#include "PdfText.h"
#include "ReportFixtures.h"

#include "qr/FilterHeader.h"
#include "qr/PdfExport.h"
#include "qr/ReportRun.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <optional>
#include <sys/resource.h>

using qr::ReportRun;

namespace {

const QDateTime kPrintedAt(QDate(2024, 1, 15), QTime(10, 30));

// Threads of this process by the name the kernel keeps for them.
int threadsNamed(const QByteArray& name)
{
    int count = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name)
            ++count;
    }
    return count;
}

// Every entry of the file's tables of cross-references (the last, and those its /Prev entries
// lead back to) points at the object it names, and together they hold every number below the
// trailer's /Size: what a reader that trusts the tables (rather than rebuilding them, as
// pdfinfo does in silence) needs. Empty when it holds, else the first fault.
QString crossReferenceFault(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot open ") + path;
    const QByteArray pdf = file.readAll();
    const QRegularExpression size(QStringLiteral("/Size (\\d+)"));
    const QRegularExpression prev(QStringLiteral("/Prev (\\d+)"));
    const qsizetype mark = pdf.lastIndexOf("startxref");
    if (mark < 0)
        return QStringLiteral("no startxref");
    qint64 xref = pdf.mid(mark + 9).trimmed().split('\n').value(0).trimmed().toLongLong();
    int objects = -1;
    QSet<int> seen;
    for (int tables = 0; xref > 0 && tables < 16; ++tables) {
        if (pdf.mid(xref, 4) != "xref")
            return QStringLiteral("no table at %1").arg(xref);
        const qsizetype trailerAt = pdf.indexOf("trailer", xref);
        const QList<QByteArray> words =
            pdf.mid(xref + 4, trailerAt - xref - 4).simplified().split(' ');
        for (qsizetype i = 0; i + 1 < words.size();) {
            const int start = words[i].toInt();
            const int count = words[i + 1].toInt();
            i += 2;
            for (int n = start; n < start + count; ++n, i += 3) {
                if (i + 2 >= words.size())
                    return QStringLiteral("the table at %1 is short").arg(xref);
                if (words[i + 2] != "n" || seen.contains(n))
                    continue;
                seen << n;
                if (!QByteArrayView(pdf)
                         .sliced(words[i].toLongLong())
                         .startsWith(QByteArray::number(n) + ' ' +
                                     QByteArray::number(words[i + 1].toInt()) + " obj"))
                    return QStringLiteral("object %1 is not at %2")
                        .arg(n)
                        .arg(words[i].toLongLong());
            }
        }
        const QString trailer = QString::fromLatin1(pdf.mid(trailerAt, 512));
        if (objects < 0)
            objects = size.match(trailer).captured(1).toInt();
        const QRegularExpressionMatch back = prev.match(trailer.left(trailer.indexOf("startxref")));
        xref = back.hasMatch() ? back.captured(1).toLongLong() : 0;
    }
    for (int n = 1; n < objects; ++n) {
        if (!seen.contains(n))
            return QStringLiteral("object %1 is in no table").arg(n);
    }
    return objects > 0 ? QString() : QStringLiteral("no /Size");
}

} // namespace

class TestParallelPdf : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        database_.emplace();
        QVERIFY2(database_->isValid(), qPrintable(database_->errorString()));
        QVERIFY(output_.isValid());
        QVERIFY(temporary_.isValid());
        // The parts of a PDF are written in the temporary folder: this test's own.
        qputenv("TMPDIR", QFile::encodeName(temporary_.path()));
    }
    void cleanup()
    {
        qunsetenv("TMPDIR");
        database_.reset();
        for (const QString& name : QDir(output_.path()).entryList(QDir::Files))
            QFile::remove(output_.filePath(name));
    }

    // One run feeds the same rows to an export painted on one thread and to one painted on
    // four: the two read the same, page for page, and the joined file is whole.
    void severalThreadsPaintWhatOneDoes()
    {
        QVERIFY2(database_->insertMany(20000), qPrintable(database_->errorString()));
        const qr::ReportDefinition report = qrtest::expensesByCompany();
        const db::TParams params = allCompanies();
        const QString one = output_.filePath("um.pdf");
        const QString four = output_.filePath("quatro.pdf");
        ReportRun run(report, "sqlite", connection(), params);
        run.addSink(exportTo(one, 1));
        run.addSink(exportTo(four, 4));
        runToEnd(run);
        QCOMPARE(run.outcome(), ReportRun::Outcome::Succeeded);

        const int pages = qrtest::pdfPageCount(one);
        QVERIFY2(pages >= 4 * 64, qPrintable(QString::number(pages)));
        QCOMPARE(qrtest::pdfPageCount(four), pages);
        QCOMPARE(qrtest::pdfPages(four), qrtest::pdfPages(one));
        QCOMPARE(crossReferenceFault(one), QString());
        QCOMPARE(crossReferenceFault(four), QString());
        // The same bookmarks, one a group.
        QCOMPARE(fileBytes(four).count("/Title"), fileBytes(one).count("/Title"));
        QVERIFY(fileBytes(four).count("/Title") >= 5);
        // Painted in four parts (each with its fonts), no bigger than a tenth more.
        QCOMPARE(fileBytes(four).count("/FontDescriptor"),
                 4 * fileBytes(one).count("/FontDescriptor"));
        QVERIFY2(QFileInfo(four).size() <= QFileInfo(one).size() * 11 / 10,
                 qPrintable(QStringLiteral("%1 against %2")
                                .arg(QFileInfo(four).size())
                                .arg(QFileInfo(one).size())));
        QCOMPARE(leftInTemporaryFolder().join(" "), QString());
    }

    // Cancelled while every part is being painted: each thread stops between two pages and is
    // gone, and neither the file nor a part of it is left.
    void cancelWhilePaintingStopsEveryThread()
    {
        QVERIFY2(database_->insertMany(200000), qPrintable(database_->errorString()));
        const QString pdf = output_.filePath("despesas.pdf");
        ReportRun run(qrtest::expensesByCompany(), "sqlite", connection(), allCompanies());
        run.addSink(exportTo(pdf, 4));
        QSignalSpy finished(&run, &ReportRun::finished);
        run.start();
        QVERIFY(QTest::qWaitFor(
            [&] { return run.pages().painted.load() > 0 && threadsNamed("ksv-pdf-paint") == 4; },
            300000));
        run.cancel();
        QVERIFY(finished.wait(60000));

        QCOMPARE(run.outcome(), ReportRun::Outcome::Cancelled);
        QVERIFY(run.pages().painted.load() < run.pages().toPaint.load());
        // Told finished, a thread may still be on its way out of the process for a moment.
        QVERIFY(QTest::qWaitFor([] { return threadsNamed("ksv-pdf-paint") == 0; }, 3000));
        QCOMPARE(QDir(output_.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(leftInTemporaryFolder().join(" "), QString());
    }

    // A part that cannot be written (here over the size the system lets a file have) fails the
    // run with the reason; the other parts stop and nothing is left.
    void aPartThatCannotBeWrittenFailsTheRun()
    {
        QVERIFY2(database_->insertMany(200000), qPrintable(database_->errorString()));
        const QString pdf = output_.filePath("despesas.pdf");
        ReportRun run(qrtest::expensesByCompany(), "sqlite", connection(), allCompanies());
        run.addSink(exportTo(pdf, 4));
        QSignalSpy finished(&run, &ReportRun::finished);
        const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        const auto restore = qScopeGuard([&] {
            setrlimit(RLIMIT_FSIZE, &old);
            std::signal(SIGXFSZ, oldSignal);
        });
        run.start();
        // The rows are all kept once the pages are being painted: from then on only the parts
        // grow, each well past 1 MiB.
        QVERIFY(QTest::qWaitFor([&] { return run.pages().painted.load() > 0; }, 300000));
        rlimit limit = old;
        limit.rlim_cur = 1 << 20;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
        QVERIFY(finished.wait(300000));

        QCOMPARE(run.outcome(), ReportRun::Outcome::Failed);
        QVERIFY2(run.errorMessage().contains("passou do tamanho que o sistema permite"),
                 qPrintable(run.errorMessage()));
        // Told finished, a thread may still be on its way out of the process for a moment.
        QVERIFY(QTest::qWaitFor([] { return threadsNamed("ksv-pdf-paint") == 0; }, 3000));
        QCOMPARE(QDir(output_.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(leftInTemporaryFolder().join(" "), QString());
    }

private:
    std::unique_ptr<qr::PdfExport> exportTo(const QString& path, int threads) const
    {
        const qr::ReportDefinition report = qrtest::expensesByCompany();
        auto pdf = std::make_unique<qr::PdfExport>(
            report, qr::FilterHeader::entries(report, allCompanies()), path, kPrintedAt);
        pdf->setPaintThreads(threads);
        return pdf;
    }

    static db::TParams allCompanies()
    {
        db::TParams params = qrtest::januaryParams();
        params.ParamByName("CDEMPRESA").SetAsString(rtl::AnsiString("_01__02__03__04__05_"));
        return params;
    }

    static QByteArray fileBytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QStringList leftInTemporaryFolder() const
    {
        return QDir(temporary_.path()).entryList(QDir::Files | QDir::Hidden);
    }

    qr::ConnectionSettings connection() const
    {
        return qr::ConnectionSettings::of(database_->database());
    }

    static void runToEnd(ReportRun& run)
    {
        QSignalSpy finished(&run, &ReportRun::finished);
        run.start();
        QVERIFY(finished.wait(300000));
    }

    std::optional<qrtest::ExpenseDatabase> database_;
    QTemporaryDir output_;
    QTemporaryDir temporary_;
};

QTEST_MAIN(TestParallelPdf)
#include "tst_parallelpdf.moc"
