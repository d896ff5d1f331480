/*
 * Runs Pesqlista::PesquisaLista against a SQLite table of branches, with a recording function
 * standing in for the user's choice. The lookup gets a data source, a key field, a "caption|text
 * when empty" string and the current code list; it asks the chooser and writes the answer back as
 * a list such as "_0001__0003_". init gives each test a new closed query and an empty message
 * record. The tests then compare what the chooser was shown, what became of the list, and which
 * message or exception came out.
 */
#include "CodeLists.h"
#include "GulTestEnvironment.h"
#include "SqliteTestDatabase.h"

#include "db/EDatabaseError.h"
#include "db/TDataSource.h"
#include "db/TField.h"
#include "db/TSqlQuery.h"
#include "gul/Pesqlista.h"

#include <QSqlQuery>
#include <QTest>

using rtl::AnsiString;
using testsupport::codesOf;

namespace {

// What the chooser was asked, and what it answers.
struct RecordingChooser {
    int calls = 0;
    bool wasOpen = false;
    QStringList offered;
    AnsiString keyField;
    AnsiString caption;
    bool singleChoice = false;
    QList<AnsiString> chosenBefore;
    // Left unset, it stands for a cancelled choice; an empty list is a choice of nothing, which
    // the lookup treats differently.
    std::optional<QList<AnsiString>> answer;

    Pesqlista::Chooser chooser()
    {
        // The function holds a pointer to this recorder, so the recorder must outlive every
        // chooser made from it.
        return [this](const Pesqlista::Lookup& lookup) {
            ++calls;
            // Read before the loop below moves through the data set, so it tells the state in
            // which the lookup handed it over.
            wasOpen = lookup.dataSet->Active();
            // Appends without clearing: a recorder asked twice would hold the rows of both calls.
            for (lookup.dataSet->First(); !lookup.dataSet->Eof(); lookup.dataSet->Next())
                offered.append(
                    lookup.dataSet->FieldByName(lookup.keyField)->AsString().toUnicode());
            keyField = lookup.keyField;
            caption = lookup.caption;
            singleChoice = lookup.singleChoice;
            chosenBefore = lookup.chosen;
            return answer;
        };
    }
};

} // namespace

class tst_Pesqlista : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { environment_.stop(); }
    void init();

    void aChoiceIsWrittenAsACodeList_data();
    void aChoiceIsWrittenAsACodeList();
    void cancellingKeepsTheList();
    void anEmptyDataSetShowsTheNotRegisteredTextAndEnds();
    void aKeyFieldTheDataSetLacksIsAFault();
    void aSourceWithoutDataSetIsAFault();
    void scopedChoosersNest();

private:
    GulTestEnvironment environment_;
    testsupport::SqliteTestDatabase sqlite_;
    // Declared before source_, which points at it: members are destroyed in reverse order, so the
    // source goes first.
    std::unique_ptr<db::TSqlQuery> branches_;
    std::unique_ptr<db::TDataSource> source_;
};

void tst_Pesqlista::initTestCase()
{
    QVERIFY2(sqlite_.isValid(), qPrintable(sqlite_.errorString()));
    environment_.start();
}

void tst_Pesqlista::init()
{
    // The tests compare the whole record of messages, so one left from an earlier test would make
    // them fail.
    environment_.messages().clear();
    branches_ = std::make_unique<db::TSqlQuery>();
    branches_->SetConnectionName(sqlite_.connectionName());
    // The lines of the list form one statement. The ORDER BY fixes the row order, on which the
    // comparison of the offered codes depends.
    branches_->SetSQL(
        {AnsiString("SELECT CDFILIAL, NMFILIAL FROM FILIAL"), AnsiString("ORDER BY CDFILIAL")});
    source_ = std::make_unique<db::TDataSource>();
    source_->SetDataSet(branches_.get());
}

void tst_Pesqlista::aChoiceIsWrittenAsACodeList_data()
{
    QTest::addColumn<QList<AnsiString>>("picked");
    QTest::addColumn<QByteArray>("list");

    QTest::newRow("two") << codesOf({"0001", "0003"}) << QByteArray("_0001__0003_");
    QTest::newRow("one") << codesOf({"0002"}) << QByteArray("_0002_");
    // Choosing nothing still counts as a choice: the lookup returns true and the list becomes
    // empty.
    QTest::newRow("none") << QList<AnsiString>{} << QByteArray();
}

void tst_Pesqlista::aChoiceIsWrittenAsACodeList()
{
    QFETCH(QList<AnsiString>, picked);
    QFETCH(QByteArray, list);
    RecordingChooser recorder;
    recorder.answer = picked;
    QVERIFY(!branches_->Active());

    // The list before the call differs from the result of every data row, so an untouched list
    // cannot pass. It is also what the lookup must split into 0002 and 0003 for the chooser's
    // earlier choice.
    AnsiString codes("_0002__0003_");
    const bool chose = Pesqlista::PesquisaLista(
        source_.get(), AnsiString("CDFILIAL"), AnsiString::fromUtf8("Filial|Filial não cadastrada"),
        false, codes, recorder.chooser());
    QVERIFY(chose);
    QCOMPARE(codes, AnsiString(list.toStdString()));
    QCOMPARE(recorder.calls, 1);
    QVERIFY2(recorder.wasOpen, "the lookup opens a closed data set");
    QCOMPARE(recorder.offered, (QStringList{"0001", "0002", "0003"}));
    QCOMPARE(recorder.keyField, AnsiString("CDFILIAL"));
    QCOMPARE(recorder.caption, AnsiString("Filial"));
    QVERIFY(!recorder.singleChoice);
    QCOMPARE(recorder.chosenBefore, codesOf({"0002", "0003"}));
    QVERIFY(environment_.messages().messages().isEmpty());
}

void tst_Pesqlista::cancellingKeepsTheList()
{
    // The answer stays unset, so the chooser returns no value; the lookup must return false and
    // leave the list as it was.
    RecordingChooser recorder;
    AnsiString codes("_0001_");
    QVERIFY(!Pesqlista::PesquisaLista(source_.get(), AnsiString("CDFILIAL"), AnsiString("Filial|x"),
                                      true, codes, recorder.chooser()));
    QCOMPARE(codes, AnsiString("_0001_"));
    QVERIFY(recorder.singleChoice);
}

void tst_Pesqlista::anEmptyDataSetShowsTheNotRegisteredTextAndEnds()
{
    // The condition is false for every row, so the query opens with its fields but without
    // records.
    branches_->SetSQL({AnsiString("SELECT CDFILIAL, NMFILIAL FROM FILIAL WHERE 1 = 0")});
    RecordingChooser recorder;
    recorder.answer = codesOf({"0001"});
    AnsiString codes("_0001_");
    // The part of the text after the bar is shown as a message, then EAbort ends the caller's
    // operation. The chooser is not asked and the list keeps its value.
    QVERIFY_THROWS_EXCEPTION(
        rtl::EAbort, Pesqlista::PesquisaLista(source_.get(), AnsiString("CDFILIAL"),
                                              AnsiString::fromUtf8("Filial|Filial não cadastrada"),
                                              false, codes, recorder.chooser()));
    QCOMPARE(environment_.messages().texts(), QStringList{"Filial não cadastrada"});
    QCOMPARE(recorder.calls, 0);
    QCOMPARE(codes, AnsiString("_0001_"));
}

void tst_Pesqlista::aKeyFieldTheDataSetLacksIsAFault()
{
    // The query selects CDFILIAL and NMFILIAL, so CDEMPRESA is missing from the data set. The
    // fault must come before the chooser is asked.
    RecordingChooser recorder;
    AnsiString codes;
    QVERIFY_THROWS_EXCEPTION(db::EDatabaseError,
                             Pesqlista::PesquisaLista(source_.get(), AnsiString("CDEMPRESA"),
                                                      AnsiString("Filial|x"), false, codes,
                                                      recorder.chooser()));
    QCOMPARE(recorder.calls, 0);
}

void tst_Pesqlista::aSourceWithoutDataSetIsAFault()
{
    db::TDataSource empty;
    AnsiString codes;
    QVERIFY_THROWS_EXCEPTION(rtl::Exception,
                             Pesqlista::PesquisaLista(&empty, AnsiString("CDFILIAL"),
                                                      AnsiString("Filial|x"), false, codes));
    QVERIFY_THROWS_EXCEPTION(rtl::Exception,
                             Pesqlista::PesquisaLista(nullptr, AnsiString("CDFILIAL"),
                                                      AnsiString("Filial|x"), false, codes));
}

void tst_Pesqlista::scopedChoosersNest()
{
    RecordingChooser outer;
    outer.answer = codesOf({"0001"});
    RecordingChooser inner;
    inner.answer = codesOf({"0003"});
    AnsiString codes;
    // Calls that pass no chooser of their own use the innermost ScopedChooser alive. The first
    // call below gets 0003 from the inner one; the end of the block brings the outer one back, and
    // the second call gets 0001.
    const Pesqlista::ScopedChooser outerScope(outer.chooser());
    {
        const Pesqlista::ScopedChooser innerScope(inner.chooser());
        Pesqlista::PesquisaLista(source_.get(), AnsiString("CDFILIAL"), AnsiString("Filial|x"),
                                 false, codes);
        QCOMPARE(codes, AnsiString("_0003_"));
    }
    Pesqlista::PesquisaLista(source_.get(), AnsiString("CDFILIAL"), AnsiString("Filial|x"), false,
                             codes);
    QCOMPARE(codes, AnsiString("_0001_"));
    QCOMPARE(inner.calls, 1);
    QCOMPARE(outer.calls, 1);
}

QTEST_MAIN(tst_Pesqlista)
#include "tst_pesqlista.moc"
