// The date edit under real keys and clicks: the date typed, its own check of an impossible date
// (when the focus leaves it and when called), its colours and its drop-down calendar.
#include "GulControlsEnvironment.h"

#include "gul/DateCalendarPopup.h"
#include "rtl/Exception.h"
#include "vcl/Graphics.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using rtl::AnsiString;
using rtl::TDateTime;

namespace {

QColor textColour(const QWidget* edit)
{
    return edit->palette().color(QPalette::Active, QPalette::Text);
}

// The cell of the calendar's grid that shows the day: a day from 15 to 21 is shown once, in the
// month on display (the weeks of the months around it show at most 7 days before and 14 after).
QPoint cellOfDay(QCalendarWidget* calendar, int day)
{
    auto* grid = calendar->findChild<QTableView*>();
    const QAbstractItemModel* days = grid->model();
    for (int row = 0; row < days->rowCount(); ++row) {
        for (int column = 0; column < days->columnCount(); ++column) {
            const QModelIndex cell = days->index(row, column);
            if (cell.data().toInt() == day)
                return grid->visualRect(cell).center();
        }
    }
    return {};
}

} // namespace

class DateEditPlusTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { environment_.start(); }
    void cleanupTestCase() { environment_.stop(); }
    void init() { QVERIFY((form_ = environment_.openForm())); }
    void cleanup() { environment_.closeForm(); }

    void typedDigitsGiveTheDate();
    void impossibleDateEndsTheOperationOnLeaving_data();
    void impossibleDateEndsTheOperationOnLeaving();
    void checkCalledByCodeMovesTheFocusBack();
    void emptyOrRealDatePassesQuietly_data();
    void emptyOrRealDatePassesQuietly();
    void textShowsInTheValidDateColourOnlyWhileItIsADate();
    void saveTimeKeepsTheTimeOfDayOfTheDateSetByCode_data();
    void saveTimeKeepsTheTimeOfDayOfTheDateSetByCode();
    void calendarButtonDropsTheMonthWithTheWeekdayNames();
    void pickingADayWritesItsDate();
    void definitionSetsTheDateSettings();

private:
    void type(gul::TDateEditPlus* edit, const QString& digits);

    GulControlsEnvironment environment_;
    TGulControlsForm* form_ = nullptr;
};

void DateEditPlusTest::type(gul::TDateEditPlus* edit, const QString& digits)
{
    QVERIFY(GulControlsEnvironment::focus(edit));
    edit->SetSelStart(0);
    QTest::keyClicks(edit, digits);
    form_->clearEvents();
}

void DateEditPlusTest::typedDigitsGiveTheDate()
{
    QCOMPARE(form_->depInicio->GetDate(), TDateTime());
    type(form_->depInicio, QStringLiteral("01022026"));
    QCOMPARE(form_->depInicio->Text(), AnsiString("01/02/2026"));
    QCOMPARE(form_->depInicio->GetDate(), TDateTime::fromDate(QDate(2026, 2, 1)));
}

void DateEditPlusTest::impossibleDateEndsTheOperationOnLeaving_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");

    QTest::newRow("31 February") << QStringLiteral("31022026")
                                 << QStringLiteral("Data inválida: 31/02/2026.");
    QTest::newRow("29 February, common year")
        << QStringLiteral("29022027") << QStringLiteral("Data inválida: 29/02/2027.");
    QTest::newRow("day 0") << QStringLiteral("00012026")
                           << QStringLiteral("Data inválida: 00/01/2026.");
    QTest::newRow("month 13") << QStringLiteral("01132026")
                              << QStringLiteral("Data inválida: 01/13/2026.");
    QTest::newRow("day only") << QStringLiteral("12")
                              << QStringLiteral("Data inválida: 12/__/____.");
    QTest::newRow("year in part") << QStringLiteral("010220")
                                  << QStringLiteral("Data inválida: 01/02/20__.");
}

// The exit handler calls the check: the check ends the handler (its last note never comes), the
// focus goes back to the edit and the control's own message is shown.
void DateEditPlusTest::impossibleDateEndsTheOperationOnLeaving()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    type(form_->depInicio, typed);

    QTest::keyClick(form_->depInicio, Qt::Key_Tab);
    QVERIFY(!form_->events().isEmpty());
    QCOMPARE(form_->events().front(), QStringLiteral("exit depInicio"));
    QVERIFY(!form_->events().contains(QStringLiteral("checked depInicio")));
    QCOMPARE(QApplication::focusWidget(), form_->depInicio);
    QCOMPARE(environment_.messages().texts(), QStringList{message});
    QCOMPARE(environment_.messages().messages().front().kind, vcl::MessagePresenter::Kind::Error);
    QCOMPARE(form_->depInicio->GetDate(), TDateTime());
}

void DateEditPlusTest::checkCalledByCodeMovesTheFocusBack()
{
    form_->depFim->SetText(AnsiString("31/04/2026"));
    QVERIFY(GulControlsEnvironment::focus(form_->nedInicio));
    QVERIFY_THROWS_EXCEPTION(rtl::EAbort, form_->depFim->CheckValidDate());
    QCOMPARE(QApplication::focusWidget(), form_->depFim);
    QCOMPARE(environment_.messages().texts(),
             QStringList{QStringLiteral("Data inválida: 31/04/2026.")});
}

void DateEditPlusTest::emptyOrRealDatePassesQuietly_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<TDateTime>("date");

    QTest::newRow("nothing typed") << QString() << TDateTime();
    QTest::newRow("29 February, leap year")
        << QStringLiteral("29022028") << TDateTime::fromDate(QDate(2028, 2, 29));
    QTest::newRow("last day of the year")
        << QStringLiteral("31122026") << TDateTime::fromDate(QDate(2026, 12, 31));
}

void DateEditPlusTest::emptyOrRealDatePassesQuietly()
{
    QFETCH(QString, typed);
    QFETCH(TDateTime, date);
    type(form_->depInicio, typed);

    QTest::keyClick(form_->depInicio, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form_->depFim);
    QCOMPARE(form_->events(),
             (QStringList{QStringLiteral("exit depInicio"), QStringLiteral("checked depInicio")}));
    QCOMPARE(environment_.messages().texts(), QStringList{});
    QCOMPARE(form_->depInicio->GetDate(), date);
}

void DateEditPlusTest::textShowsInTheValidDateColourOnlyWhileItIsADate()
{
    gul::TDateEditPlus* edit = form_->depInicio;
    const QColor blue = vcl::ToQColor(vcl::clBlue);
    QVERIFY(textColour(edit) != blue);
    type(edit, QStringLiteral("0102202"));
    QVERIFY(textColour(edit) != blue);
    QTest::keyClicks(edit, QStringLiteral("6"));
    QCOMPARE(textColour(edit), blue);
    // the toolkit setting the palette anew, for another background, keeps the date's colour
    edit->SetColor(vcl::clWhite);
    QCOMPARE(textColour(edit), blue);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QVERIFY(textColour(edit) != blue);
}

void DateEditPlusTest::saveTimeKeepsTheTimeOfDayOfTheDateSetByCode_data()
{
    QTest::addColumn<bool>("saveTime");
    QTest::addColumn<double>("timeOfDay");

    QTest::newRow("time saved") << true << 0.75;
    QTest::newRow("date only") << false << 0.0;
}

void DateEditPlusTest::saveTimeKeepsTheTimeOfDayOfTheDateSetByCode()
{
    QFETCH(bool, saveTime);
    QFETCH(double, timeOfDay);
    gul::TDateEditPlus* edit = form_->depInicio;
    edit->SetSaveTime(saveTime);
    edit->SetDate(TDateTime(TDateTime::fromDate(QDate(2026, 1, 10)).value() + 0.75));
    QCOMPARE(edit->Text(), AnsiString("10/01/2026"));

    type(edit, QStringLiteral("02"));
    QCOMPARE(edit->GetDate().value(), TDateTime::fromDate(QDate(2026, 1, 2)).value() + timeOfDay);
    edit->SetDate(TDateTime());
    QCOMPARE(edit->Text(), AnsiString("  /  /    "));
}

void DateEditPlusTest::calendarButtonDropsTheMonthWithTheWeekdayNames()
{
    gul::TDateEditPlus* edit = form_->depFim;
    edit->SetText(AnsiString("15/03/2026"));
    QVERIFY(GulControlsEnvironment::focus(form_->depInicio));
    form_->clearEvents();

    QTest::mouseClick(edit->CalendarButton(), Qt::LeftButton);
    gul::DateCalendarPopup* popup = edit->CalendarPopup();
    QVERIFY(popup);
    QTRY_VERIFY(popup->isVisible());
    // the edit took the focus first, as a click on it would
    QCOMPARE(form_->events(),
             (QStringList{QStringLiteral("exit depInicio"), QStringLiteral("checked depInicio")}));
    QCOMPARE(popup->WeekdayCaptions(),
             (QStringList{"Dom", "Seg", "Ter", "Qua", "Qui", "Sex", QStringLiteral("Sáb")}));
    QStringList tips;
    for (const QLabel* label : popup->findChildren<QLabel*>()) {
        if (!label->toolTip().isEmpty())
            tips.append(label->toolTip());
    }
    QCOMPARE(tips, (QStringList{"Domingo", "Segunda", QStringLiteral("Terça"), "Quarta", "Quinta",
                                "Sexta", QStringLiteral("Sábado")}));
    QCOMPARE(popup->Calendar()->firstDayOfWeek(), Qt::Sunday);
    QCOMPARE(popup->Calendar()->selectedDate(), QDate(2026, 3, 15));
    QCOMPARE(popup->Calendar()->monthShown(), 3);

    QTest::keyClick(popup->Calendar(), Qt::Key_Escape);
    QTRY_VERIFY(!popup->isVisible());
    QCOMPARE(edit->Text(), AnsiString("15/03/2026"));
}

void DateEditPlusTest::pickingADayWritesItsDate()
{
    gul::TDateEditPlus* edit = form_->depInicio;
    type(edit, QStringLiteral("01022026"));
    QTest::mouseClick(edit->CalendarButton(), Qt::LeftButton);
    gul::DateCalendarPopup* popup = edit->CalendarPopup();
    QVERIFY(popup);
    QTRY_VERIFY(popup->isVisible());
    QCOMPARE(popup->Calendar()->monthShown(), 2);

    auto* grid = popup->Calendar()->findChild<QTableView*>();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellOfDay(popup->Calendar(), 20));
    QTRY_VERIFY(!popup->isVisible());
    QCOMPARE(edit->Text(), AnsiString("20/02/2026"));
    QCOMPARE(edit->GetDate(), TDateTime::fromDate(QDate(2026, 2, 20)));
    QTRY_COMPARE(QApplication::focusWidget(), edit);
    QCOMPARE(form_->events(), QStringList{});
}

void DateEditPlusTest::definitionSetsTheDateSettings()
{
    const gul::TDateEditPlus* edit = form_->depFim;
    QCOMPARE(edit->EditMask(), AnsiString("!99/99/9999;1;_"));
    QCOMPARE(edit->Text(), AnsiString("  /  /    "));
    QCOMPARE(edit->ValidDateColor(), vcl::clBlue);
    QCOMPARE(edit->Color(), vcl::clInfoBk);
    QVERIFY(!edit->SaveTime());
    QCOMPARE(edit->NomeSemana().size(), 7);
    QCOMPARE(edit->NomeSemana().at(6), AnsiString::fromUtf8("Sábado"));
    QCOMPARE(edit->ButtonBitmap().width(), 16);
    QCOMPARE(edit->CalendarButton()->iconSize(), QSize(16, 16));
    QVERIFY(edit->CalendarButton()->isVisible());
    QVERIFY(edit->rect().contains(edit->CalendarButton()->geometry()));
    QCOMPARE(edit->palette().color(edit->backgroundRole()), vcl::ToQColor(vcl::clInfoBk));
}

QTEST_MAIN(DateEditPlusTest)
#include "tst_dateeditplus.moc"
