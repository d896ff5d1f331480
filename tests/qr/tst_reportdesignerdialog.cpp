#include "ExpenseDatabase.h"
#include "ReportDialogDefinition.h"
#include "ReportFixtures.h"

#include "qr/QrUnits.h"
#include "qr/Qrddlgs.h"
#include "qr/ReportError.h"
#include "qr/TReportDesignerDialog.h"

#include "rtl/TDateTime.h"
#include "vcl/ClassRegistry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using qr::TReportDesignerDialog;

namespace {

// The order is that of first appearance in the "all nine" WHERE clause, because the comparison
// with the recorded calls is order-sensitive. STATUS stands twice in that clause but once here.
const QStringList kAllNine = {"DATVENIN", "DATVENFIN", "CDEMPRESA", "CDFILILANC", "CENTCUST",
                              "STATUS",   "TVALOR",    "VALORINI",  "VALORFIM"};

// What a report screen does with the list: writes each of the nine it declares, and nothing else.
void writeDeclared(db::TParams& params)
{
    // The existence check lets one handler serve queries that declare nine, one or no parameters:
    // a name the query lacks is passed over instead of being written.
    const auto set = [&params](const char* name, const auto& write) {
        if (Qrddlgs::ExistParam(params, rtl::AnsiString(name)))
            write(params.ParamByName(QString::fromLatin1(name)));
    };
    const auto text = [](const char* value) {
        return [value](db::TParam& param) {
            param.SetAsString(rtl::AnsiString(value));
        };
    };
    // Days 1 and 31 of January bound the period, so the row due on 2024-02-07 drops out as soon as
    // a query uses the dates.
    const auto date = [](int day) {
        return [day](db::TParam& param) {
            param.SetAsDateTime(rtl::TDateTime::fromDate(QDate(2024, 1, day)));
        };
    };
    set("DATVENIN", date(1));
    set("DATVENFIN", date(31));
    set("CDEMPRESA", text("_01__02_"));
    set("CDFILILANC", text("T"));
    set("CENTCUST", text("T"));
    set("STATUS", text("B"));
    set("TVALOR", text("T"));
    set("VALORINI", text("0"));
    set("VALORFIM", text("0"));
}

} // namespace

// Stands in for the report screen: its handler is bound by name, as a form definition binds it.
class ScreenStandIn : public QObject {
    Q_OBJECT

public:
    // A test may replace this. Left alone, it fills in the declared parameters and leaves the flag
    // as it came.
    std::function<void(db::TParams&, bool&)> behaviour = [](db::TParams& params, bool&) {
        writeDeclared(params);
    };
    // One entry per event, with the parameter names in the order they arrived.
    QList<QStringList> calls;

    // Q_INVOKABLE puts the method in the meta-object, where a lookup by name can find it; renaming
    // it would break the binding made by the form definition.
    Q_INVOKABLE void rpddPadraoBeforeGetQueryParams(db::TParams* Params, bool& Value)
    {
        // The names are recorded before behaviour runs, so a call whose handler throws is still
        // counted.
        QStringList names;
        for (const db::TParam& param : *Params)
            names << param.Name().toUnicode();
        calls << names;
        behaviour(*Params, Value);
    }
};

class TestReportDesignerDialog : public QObject {
    Q_OBJECT

private slots:
    // The kit's units register the dialog for form definitions while they are up.
    void initTestCase()
    {
        for (const rtl::UnitEntry& unit : qr::Units())
            unit.initialization();
        QVERIFY(vcl::FindClass("TReportDesignerDialog"));
    }

    void cleanupTestCase()
    {
        // One variable holds the list so that rbegin and rend belong to the same container.
        // Finalization runs in the reverse of the order used by initTestCase.
        const auto units = qr::Units();
        for (auto unit = units.rbegin(); unit != units.rend(); ++unit)
            unit->finalization();
        QVERIFY(!vcl::FindClass("TReportDesignerDialog"));
    }

    void init()
    {
        // Rows 1 to 3 fall in January and row 4 in February, while the statuses go A, B, A, B. A
        // date filter and a status filter therefore keep different rows, and the printed list
        // shows which of them was applied.
        database_.emplace();
        QVERIFY2(database_->isValid(), qPrintable(database_->errorString()));
        QVERIFY(database_->insert(1, "01", "2024-01-05", "Aluguel", 1234.56, "A"));
        QVERIFY(database_->insert(2, "01", "2024-01-10", "Energia elétrica", 100.0, "B"));
        QVERIFY(database_->insert(3, "02", "2024-01-07", "Água", 0.44, "A"));
        QVERIFY(database_->insert(4, "02", "2024-02-07", "Fevereiro", 9.0, "B"));

        // Made and bound the way a report screen's definition makes and binds its dialog.
        screen_.emplace();
        dialog_ = testsupport::ReadReportDialogDefinition(&*screen_);
        QVERIFY(dialog_);
        QVERIFY(dialog_->BeforeGetQueryParams().isAssigned());
        dialog_->SetConnectionName(database_->database().connectionName());
    }

    void cleanup()
    {
        // The screen goes before the database whose connection its dialog names. The folder
        // outlives a single test, so the CSV is removed as well; a leftover would upset the later
        // checks that no file was written.
        screen_.reset();
        database_.reset();
        QFile::remove(output_.filePath("relatorio.csv"));
    }

    void eventGetsExactlyTheDeclaredParameters_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QStringList>("declared");
        QTest::addColumn<QStringList>("printed");

        // With the values from writeDeclared, the dates keep rows 1 to 3, both company codes are
        // in the list, STATUS B leaves row 2, and TVALOR T makes the 0 to 0 range irrelevant. The
        // underscores around each code make instr match whole codes: '_01_' is found in
        // "_01__02_".
        const QString allNine = "WHERE date(DTVENC) BETWEEN date(:DATVENIN) AND date(:DATVENFIN)"
                                " AND instr(:CDEMPRESA, '_' || CDEMPRESA || '_') > 0"
                                " AND :CDFILILANC = 'T' AND :CENTCUST = 'T'"
                                " AND (:STATUS = 'T' OR STATUS = :STATUS)"
                                " AND (:TVALOR = 'T' OR VLLIQUIDO BETWEEN :VALORINI AND :VALORFIM)";
        QTest::newRow("all nine") << allNine << kAllNine << QStringList{"Energia elétrica"};
        // No date parameters here, so the February row stays in and status B gives rows 2 and 4.
        QTest::newRow("only STATUS")
            << "WHERE (:STATUS = 'T' OR STATUS = :STATUS)" << QStringList{"STATUS"}
            << QStringList{"Energia elétrica", "Fevereiro"};
        QTest::newRow("none") << "" << QStringList{}
                              << QStringList{"Aluguel", "Energia elétrica", "Água", "Fevereiro"};
    }

    void eventGetsExactlyTheDeclaredParameters()
    {
        QFETCH(QString, where);
        QFETCH(QStringList, declared);
        QFETCH(QStringList, printed);
        const qr::ReportDefinition report = reportWhere(where);
        const QString csv = output_.filePath("relatorio.csv");

        QVERIFY(dialog_->Run(report, TReportDesignerDialog::Output::Csv, csv));

        // One event with exactly these names: a missing name, an extra one or a second call would
        // each fail the comparison.
        QCOMPARE(screen_->calls, QList<QStringList>{declared});
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines =
            QString::fromUtf8(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
        // The first line is the header. Field 2, counted from zero, is the description; section
        // knows nothing of CSV quotes, so the descriptions inserted by init must stay free of
        // semicolons.
        QStringList shown;
        for (const QString& line : lines.mid(1))
            shown << line.section(';', 2, 2);
        QCOMPARE(shown, printed);
    }

    void failureInsideTheHandlerCancelsBeforeAnyQuery_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::newRow("the host's silent abort") << true;
        QTest::newRow("any other failure") << false;
    }

    void failureInsideTheHandlerCancelsBeforeAnyQuery()
    {
        QFETCH(bool, silent);
        // A query that fails the moment it runs: reaching it would raise ReportError instead.
        const qr::ReportDefinition report = reportWhere("WHERE NO_SUCH_COLUMN = :STATUS");
        // The handler fails halfway, after one value has already been written.
        screen_->behaviour = [silent](db::TParams& params, bool&) {
            params.ParamByName("STATUS").SetAsString(rtl::AnsiString("A"));
            if (silent)
                rtl::Abort();
            throw rtl::Exception(QStringLiteral("Data inicial inválida."));
        };
        const QString csv = output_.filePath("relatorio.csv");
        // The catch that is entered tells what happened. ReportError means the query was reached,
        // EAbort must belong to the silent row, and the other failure must arrive with its message
        // unchanged.
        try {
            dialog_->Run(report, TReportDesignerDialog::Output::Csv, csv);
            QFAIL("the run went on after the handler failed");
        } catch (const qr::ReportError& error) {
            QFAIL(qPrintable("the query ran: " + error.message()));
        } catch (const rtl::EAbort&) {
            QVERIFY(silent);
        } catch (const rtl::Exception& error) {
            QVERIFY(!silent);
            QCOMPARE(error.message(), QStringLiteral("Data inicial inválida."));
        }
        QCOMPARE(screen_->calls.size(), 1);
        QVERIFY(!QFile::exists(csv));
    }

    void handlerMaySayNoQuietly()
    {
        // A false flag makes Run return false without throwing, and no CSV is left.
        screen_->behaviour = [](db::TParams&, bool& Value) {
            Value = false;
        };
        const QString csv = output_.filePath("relatorio.csv");
        QVERIFY(!dialog_->Run(reportWhere(""), TReportDesignerDialog::Output::Csv, csv));
        QVERIFY(!QFile::exists(csv));
    }

    void valueArrivesTrue()
    {
        // Starts false, so the test fails both when the flag arrives false and when the handler is
        // not called at all.
        bool seen = false;
        screen_->behaviour = [&seen](db::TParams&, bool& Value) {
            seen = Value;
        };
        QVERIFY(dialog_->Prepare(reportWhere("")));
        QVERIFY(seen);
    }

    void unknownConnectionIsNamedBeforeTheEvent()
    {
        // Replaces the valid name set by init. The empty call list at the end shows that the
        // connection is checked before the screen is asked for values.
        dialog_->SetConnectionName("nenhuma");
        try {
            dialog_->Prepare(reportWhere(""));
            QFAIL("a report ran on a connection that does not exist");
        } catch (const qr::ReportError& error) {
            QVERIFY2(error.message().contains("\"nenhuma\""), qPrintable(error.message()));
        }
        QVERIFY(screen_->calls.isEmpty());
    }

    void existParamFindsNamesAsParamByNameDoes_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("found");
        QTest::newRow("same case") << QByteArray("STATUS") << true;
        QTest::newRow("other case") << QByteArray("status") << true;
        QTest::newRow("absent") << QByteArray("TVALOR") << false;
        QTest::newRow("prefix only") << QByteArray("STAT") << false;
        QTest::newRow("empty") << QByteArray() << false;
        // Both long names are put in the list, yet only the one of 255 characters is found, so 255
        // is the longest name ExistParam matches.
        QTest::newRow("255 characters") << QByteArray(255, 'N') << true;
        QTest::newRow("256 characters") << QByteArray(256, 'N') << false;
    }

    void existParamFindsNamesAsParamByNameDoes()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, found);
        db::TParams params;
        qrtest::addParam(params, "STATUS");
        qrtest::addParam(params, QByteArray(255, 'N').constData());
        qrtest::addParam(params, QByteArray(256, 'N').constData());
        QCOMPARE(Qrddlgs::ExistParam(params, rtl::AnsiString(name.toStdString())), found);
    }

private:
    // Builds a report whose only SQL is the one under "default", as the fixture's own queries are
    // cleared first. The four selected columns are those the fixture's layout prints, and an empty
    // clause just leaves a blank line in the statement.
    static qr::ReportDefinition reportWhere(const QString& where)
    {
        qr::ReportDefinition report = qrtest::expensesByCompany();
        report.queries.clear();
        report.queries.insert("default", "SELECT VLLIQUIDO, CDEMPRESA, DTVENC, HISTORICO\n"
                                         "FROM DESPESA\n" +
                                             where + "\nORDER BY CDEMPRESA, DTVENC, ID");
        return report;
    }

    std::optional<qrtest::ExpenseDatabase> database_;
    std::optional<ScreenStandIn> screen_;
    TReportDesignerDialog* dialog_ = nullptr; // the screen's component
    QTemporaryDir output_;
};

// The .moc include after this line is needed because the Q_OBJECT classes are defined in a source
// file and not in a header.
QTEST_MAIN(TestReportDesignerDialog)
#include "tst_reportdesignerdialog.moc"
