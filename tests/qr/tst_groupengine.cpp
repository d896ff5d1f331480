// The group engine on its own: rows in, events out, read as one line per event.
#include "ReportFixtures.h"

#include "qr/GroupEngine.h"
#include "qr/ReportError.h"

#include <QTest>

#include <limits>

using qrtest::expenseRow;

namespace {

// Every event as a line: "+ level shown", "= description", "- level shown sums", "0", "* sums".
class Recorder : public qr::GroupEvents {
public:
    // One entry per event in the order received, so comparing the whole list checks order as well
    // as content. Its size is also the index of the event about to be recorded, which the resuming
    // test uses.
    QStringList lines;

    void groupStarted(qsizetype level, const QString& shown) override
    {
        lines << QStringLiteral("+%1 %2").arg(level).arg(shown);
    }
    void detail(const QVariantList& values) override
    {
        // Index 3 of the row's values is the description, so the first sample row reads "= A".
        // value() gives an empty QVariant for an index past the end instead of asserting.
        lines << QStringLiteral("= %1").arg(values.value(3).toString());
    }
    void groupEnded(qsizetype level, const QString& shown, const QList<qr::Amount>& sums) override
    {
        // The two-string arg() fills %2 and %3 in one pass, so a percent mark and digit inside the
        // group's text are not taken for a place to fill.
        lines << QStringLiteral("-%1 %2 %3").arg(level).arg(shown, text(sums));
    }
    void noRows() override { lines << QStringLiteral("0"); }
    void grandTotal(const QList<qr::Amount>& sums) override
    {
        lines << QStringLiteral("* %1").arg(text(sums));
    }

private:
    // Joins one sum per report column, zeros included, so a sum that landed in the wrong column
    // shows up: 15.5 in the fourth reads "0,00|0,00|0,00|15,50".
    static QString text(const QList<qr::Amount>& sums)
    {
        QStringList shown;
        for (const qr::Amount& sum : sums)
            shown << sum.toText(2, u',');
        return shown.join(u'|');
    }
};

// Adds the due date as a second group, so the company is level 0 and the day is level 1 inside it.
qr::ReportDefinition byCompanyAndDay()
{
    qr::ReportDefinition report = qrtest::expensesByCompany();
    report.groups << qr::ReportGroup{"DTVENC", "Vencimento", qr::FieldFormat::Date, {"VLLIQUIDO"}};
    return report;
}

QList<QVariantList> sampleRows()
{
    // Company 02 begins on the day company 01 ended with. The day's value does not change there,
    // yet its group has to close and open again because the company around it changed.
    return {expenseRow("01", {2024, 1, 5}, "A", 10), expenseRow("01", {2024, 1, 5}, "B", "5.5"),
            expenseRow("01", {2024, 1, 6}, "C", 1), expenseRow("02", {2024, 1, 6}, "D", 2)};
}

} // namespace

class TestGroupEngine : public QObject {
    Q_OBJECT

private slots:
    void rowsBecomeNestedGroupEvents()
    {
        Recorder events;
        qr::GroupEngine engine(byCompanyAndDay(), qrtest::expenseFields(), events);
        for (const QVariantList& row : sampleRows())
            engine.row(row);
        // The last day and company have no following row to close them; finish() ends them,
        // innermost first, and then gives the grand total. The sums run 10 + 5.5 = 15.50 for the
        // first day, 16.50 with C for company 01, and 18.50 with D for all.
        engine.finish();
        // Columns: company, due date, description, value; only the value is summed.
        QCOMPARE(events.lines,
                 (QStringList{"+0 01", "+1 05/01/2024", "= A", "= B",
                              "-1 05/01/2024 0,00|0,00|0,00|15,50", "+1 06/01/2024", "= C",
                              "-1 06/01/2024 0,00|0,00|0,00|1,00", "-0 01 0,00|0,00|0,00|16,50",
                              "+0 02", "+1 06/01/2024", "= D", "-1 06/01/2024 0,00|0,00|0,00|2,00",
                              "-0 02 0,00|0,00|0,00|2,00", "* 0,00|0,00|0,00|18,50"}));
        QCOMPARE(engine.state().rows, 4);
    }

    void noRowsIsToldBeforeTheTotals()
    {
        Recorder events;
        qr::GroupEngine engine(qrtest::expensesByCompany(), qrtest::expenseFields(), events);
        // Without a row no group was opened, so finish() gives neither starts nor ends, and the
        // total is still told with zeros.
        engine.finish();
        QCOMPARE(events.lines, (QStringList{"0", "* 0,00|0,00|0,00|0,00"}));
    }

    // Keyed by the code: equal or null texts of different codes are different groups, and a
    // null text shows the code.
    void groupsFollowTheirKey()
    {
        qr::ReportDefinition report = qrtest::expensesByCompany();
        // The group shows HISTORICO but is told apart by CDEMPRESA, its last member. 0300 and 0400
        // share the text "Mesmo" and still make two groups.
        report.groups = {
            {"HISTORICO", "Centro", qr::FieldFormat::Text, {"VLLIQUIDO"}, "CDEMPRESA"}};
        Recorder events;
        qr::GroupEngine engine(report, qrtest::expenseFields(), events);
        engine.row(expenseRow("0100", {2024, 1, 5}, {}, 1));
        engine.row(expenseRow("0200", {2024, 1, 5}, {}, 2));
        engine.row(expenseRow("0300", {2024, 1, 5}, "Mesmo", 3));
        engine.row(expenseRow("0400", {2024, 1, 5}, "Mesmo", 4));
        engine.finish();
        const QStringList starts = events.lines.filter(QRegularExpression("^\\+"));
        QCOMPARE(starts, (QStringList{"+0 0100 - (sem nome)", "+0 0200 - (sem nome)", "+0 Mesmo",
                                      "+0 Mesmo"}));
        // Each of the four groups also ends: three when the next code arrives, the last in
        // finish().
        QCOMPARE(events.lines.filter(QRegularExpression("^-")).size(), 4);
    }

    // A state taken during any event and restored in a new engine takes the rows up again with
    // exactly the events that followed: what pages made again from their start rely on.
    void aStateTakenDuringAnEventResumesThere()
    {
        const qr::ReportDefinition report = byCompanyAndDay();
        const QList<QVariantList> rows = sampleRows();
        Recorder whole;
        {
            qr::GroupEngine engine(report, qrtest::expenseFields(), whole);
            for (const QVariantList& row : rows)
                engine.row(row);
            engine.finish();
        }
        // Tries each event as the stopping point. The sample rows give 15 events, from cut 0, the
        // first company's start, to cut 14, the grand total.
        for (int cut = 0; cut < whole.lines.size(); ++cut) {
            // Stops at event `cut`, noting the state and the row under way.
            struct Cutter : Recorder {
                int cut = 0;
                // Set once the engine is built, since the engine needs the recorder first. note()
                // reads through it, so no event may arrive before that.
                const qr::GroupEngine* engine = nullptr;
                std::optional<qr::GroupEngine::State> taken;
                void note()
                {
                    // Called before the event is recorded, so the size equals the index of the
                    // event now being raised. The state is thus read inside the callback, halfway
                    // through a row() or finish() call.
                    if (lines.size() == cut && !taken)
                        taken = engine->state();
                }
                void groupStarted(qsizetype level, const QString& shown) override
                {
                    note();
                    Recorder::groupStarted(level, shown);
                }
                void detail(const QVariantList& values) override
                {
                    note();
                    Recorder::detail(values);
                }
                void groupEnded(qsizetype level, const QString& shown,
                                const QList<qr::Amount>& sums) override
                {
                    note();
                    Recorder::groupEnded(level, shown, sums);
                }
                void grandTotal(const QList<qr::Amount>& sums) override
                {
                    note();
                    Recorder::grandTotal(sums);
                }
            } first;
            first.cut = cut;
            qr::GroupEngine engine(report, qrtest::expenseFields(), first);
            first.engine = &engine;
            // The row whose row() call raised the event at the cut. It stays -1 when the event
            // came from finish(): cuts 12 to 14 are the last day's end, the last company's end and
            // the total.
            qsizetype rowAtCut = -1;
            for (qsizetype i = 0; i < rows.size(); ++i) {
                engine.row(rows[i]);
                if (first.taken && rowAtCut < 0)
                    rowAtCut = i;
            }
            engine.finish();
            QVERIFY(first.taken);

            Recorder resumed;
            qr::GroupEngine again(report, qrtest::expenseFields(), resumed);
            again.restore(*first.taken);
            // The row under way is given again whole, and the restored state has to keep the
            // engine from repeating its earlier events or adding its amounts twice. At cut 4 the
            // first day's end is raised by row C, so feeding restarts at index 2. With -1 no row
            // is left and finish() alone goes on.
            for (qsizetype i = rowAtCut < 0 ? rows.size() : rowAtCut; i < rows.size(); ++i)
                again.row(rows[i]);
            again.finish();
            // The state was noted before the event was recorded, so the resumed run begins with
            // event `cut` itself.
            QCOMPARE(resumed.lines, whole.lines.mid(cut));
        }
    }

    // A sum that would pass the limit ends the run with the column named, never wraps.
    void aSumThatCannotBeHeldIsRefused()
    {
        Recorder events;
        qr::GroupEngine engine(qrtest::expensesByCompany(), qrtest::expenseFields(), events);
        // A first row opens the company and gives the engine a real state to alter.
        engine.row(expenseRow("01", {2024, 1, 5}, "A", 1));
        qr::GroupEngine::State nearTheLimit = engine.state();
        // Puts the running total at the largest count an Amount holds, so the next row's 1 cannot
        // be added. This avoids feeding enough rows to get there.
        nearTheLimit.grand[0] = qr::Amount(std::numeric_limits<qr::Amount::Count>::max());
        engine.restore(nearTheLimit);
        try {
            engine.row(expenseRow("01", {2024, 1, 6}, "B", 1));
            QFAIL("a sum past the limit was taken");
        } catch (const qr::ReportError& error) {
            QVERIFY2(error.message().contains("\"Valor líquido\""), qPrintable(error.message()));
        }
    }

    void aFieldTheQueryLacksIsNamed()
    {
        qr::ReportDefinition report = qrtest::expensesByCompany();
        // The fixture's field list has no such field, and the constructor is expected to throw
        // before a row is given.
        report.groups[0].key = "CDCENTCUST";
        Recorder events;
        QVERIFY_THROWS_EXCEPTION(qr::ReportError,
                                 qr::GroupEngine(report, qrtest::expenseFields(), events));
    }
};

QTEST_GUILESS_MAIN(TestGroupEngine)
#include "tst_groupengine.moc"
