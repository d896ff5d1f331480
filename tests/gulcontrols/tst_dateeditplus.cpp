// The date edit under real keys and clicks: the date typed, its own check of an impossible date
// (when the focus leaves it and when called), its colours, its drop-down calendar and the periods
// the calendar fills a date range with.
#include "GulControlsEnvironment.h"

#include "gul/DateCalendarPopup.h"
#include "rtl/Exception.h"
#include "vcl/Graphics.h"

#include <QAccessible>
#include <QCalendarWidget>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using rtl::AnsiString;
using rtl::TDateTime;

namespace {

// Reads the Active colour group by name, so the answer is the same whether or not the test window
// is the active one at that moment.
QColor textColour(const QWidget* edit)
{
    return edit->palette().color(QPalette::Active, QPalette::Text);
}

// The cell of the calendar's grid that shows the day: a day from 15 to 21 is shown once, in the
// month on display (the weeks of the months around it show at most 7 days before and 14 after).
QPoint cellOfDay(QCalendarWidget* calendar, int day)
{
    // The grid is an internal child of QCalendarWidget with no accessor, so it is found by its
    // type. Header cells with weekday names need no special case: their text converts to 0, which
    // is no day.
    auto* grid = calendar->findChild<QTableView*>();
    const QAbstractItemModel* days = grid->model();
    for (int row = 0; row < days->rowCount(); ++row) {
        for (int column = 0; column < days->columnCount(); ++column) {
            const QModelIndex cell = days->index(row, column);
            if (cell.data().toInt() == day)
                return grid->visualRect(cell).center();
        }
    }
    // A null point means that no cell shows the day. A cell that is found gives its centre in the
    // coordinates of the grid's viewport, so the click must be sent to the viewport and not to the
    // grid or the calendar.
    return {};
}

QDate day(const char* text)
{
    // The text must have two digits for day and month and four for the year; anything else gives
    // an invalid QDate.
    return QDate::fromString(QString::fromLatin1(text), QStringLiteral("dd/MM/yyyy"));
}

// The presets the calendar shows, by their captions without the mnemonic mark.
QStringList shownPresets(const gul::DateCalendarPopup& popup)
{
    // Follows the order of AllDatePresets, so callers compare order as well as content. isVisible
    // is true only when the parents show too, so the popup must be open before this is called; on
    // a closed one the list is empty.
    QStringList captions;
    for (const gul::DatePreset preset : gul::AllDatePresets()) {
        if (popup.PresetButton(preset)->isVisible())
            captions.append(popup.PresetButton(preset)->text().remove(QLatin1Char('&')));
    }
    return captions;
}

} // namespace

// Each test gets a fresh form from the inherited init, so dates, tab order and read-only flags set
// in one test do not reach the next. A slot ending in _data supplies the rows for the slot of the
// same name.
class DateEditPlusTest : public GulControlsTest {
    Q_OBJECT

private slots:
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
    void theOpenCalendarIsAWindowOfTheApplicationForScreenReaders();
    void keysInTheEditDropTheCalendar_data();
    void keysInTheEditDropTheCalendar();
    void definitionSetsTheDateSettings();
    void presetFillsTheRangeSeenFromToday_data();
    void presetFillsTheRangeSeenFromToday();
    void presetsFollowTheTabOrderAndAreReachedByTab();
    void anEditWithoutARangeIsOfferedTodayAlone_data();
    void anEditWithoutARangeIsOfferedTodayAlone();

private:
    // These two helpers stay out of the slots section because Qt Test runs the private slots as
    // tests.
    void type(gul::TDateEditPlus* edit, const QString& digits);
    gul::DateCalendarPopup* dropDown(gul::TDateEditPlus* edit, const QDate& today);
};

// Replaces the start of the edit's text as a user at the keyboard would. With the caret at 0 the
// digits fill the mask from the day onwards and the mask supplies the separators: "02" typed over
// 10/01/2026 gives 02/01/2026. The caret stays after the last digit, so a test can go on typing.
// An empty string only moves the focus.
void DateEditPlusTest::type(gul::TDateEditPlus* edit, const QString& digits)
{
    QVERIFY(GulControlsEnvironment::focus(edit));
    edit->SetSelStart(0);
    QTest::keyClicks(edit, digits);
    // Taking the focus may have run another control's exit handler; its notes are dropped so that
    // the test sees only what it causes itself.
    form_->clearEvents();
}

// An edit with nothing typed gives the default TDateTime, the value other tests also expect for an
// impossible date. GetDate therefore cannot tell the two apart; CheckValidDate does.
void DateEditPlusTest::typedDigitsGiveTheDate()
{
    QCOMPARE(form_->depInicio->GetDate(), TDateTime());
    type(form_->depInicio, QStringLiteral("01022026"));
    QCOMPARE(form_->depInicio->Text(), AnsiString("01/02/2026"));
    QCOMPARE(form_->depInicio->GetDate(), TDateTime::fromDate(QDate(2026, 2, 1)));
}

// The expected message quotes the text without the blanks and separators that follow the last
// digit: "12" gives "12." and "1205" gives "12/05.". A year of one or three digits is refused even
// where day and month are right.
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
    QTest::newRow("day only") << QStringLiteral("12") << QStringLiteral("Data inválida: 12.");
    QTest::newRow("day and month")
        << QStringLiteral("1205") << QStringLiteral("Data inválida: 12/05.");
    QTest::newRow("year of three digits")
        << QStringLiteral("0102202") << QStringLiteral("Data inválida: 01/02/202.");
    QTest::newRow("year of one digit")
        << QStringLiteral("01022") << QStringLiteral("Data inválida: 01/02/2.");
    // The message keeps the two digits of the year as typed. 24 stands for 2024, a leap year, yet
    // even there February ends on the 29th.
    QTest::newRow("two-digit year, 31 February")
        << QStringLiteral("310224") << QStringLiteral("Data inválida: 31/02/24.");
}

// The exit handler calls the check: the check ends the handler (its last note never comes), the
// focus goes back to the edit and the control's own message is shown.
void DateEditPlusTest::impossibleDateEndsTheOperationOnLeaving()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    type(form_->depInicio, typed);

    // Tab makes the focus leave, which runs depExit. Only the first note and the absence of
    // "checked depInicio" are tested, so other notes made while the focus goes away and comes back
    // do not matter.
    QTest::keyClick(form_->depInicio, Qt::Key_Tab);
    QVERIFY(!form_->events().isEmpty());
    QCOMPARE(form_->events().front(), QStringLiteral("exit depInicio"));
    QVERIFY(!form_->events().contains(QStringLiteral("checked depInicio")));
    QCOMPARE(QApplication::focusWidget(), form_->depInicio);
    QCOMPARE(environment_.messages().texts(), QStringList{message});
    QCOMPARE(environment_.messages().messages().front().kind, vcl::MessagePresenter::Kind::Error);
    // The refused text yields the default TDateTime and is not rolled over into a real day such as
    // 3 March.
    QCOMPARE(form_->depInicio->GetDate(), TDateTime());
}

// Here no exit handler is involved: SetText takes the impossible date without complaint, and the
// focus is on a number edit when the check is called. The check must then do three things by
// itself: move the focus to its own edit, show the message and throw EAbort to the caller.
void DateEditPlusTest::checkCalledByCodeMovesTheFocusBack()
{
    form_->depFim->SetText(AnsiString("31/04/2026"));
    QVERIFY(GulControlsEnvironment::focus(form_->nedInicio));
    QVERIFY_THROWS_EXCEPTION(rtl::EAbort, form_->depFim->CheckValidDate());
    QCOMPARE(QApplication::focusWidget(), form_->depFim);
    QCOMPARE(environment_.messages().texts(),
             QStringList{QStringLiteral("Data inválida: 31/04/2026.")});
}

// The column "left" is the text after the focus has gone. A two-digit year is by then written out
// in full, so "010124" leaves 01/01/2024, while an untouched edit keeps the mask's blanks.
void DateEditPlusTest::emptyOrRealDatePassesQuietly_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<TDateTime>("date");
    QTest::addColumn<QString>("left");

    QTest::newRow("nothing typed") << QString() << TDateTime() << "  /  /    ";
    QTest::newRow("29 February, leap year")
        << QStringLiteral("29022028") << TDateTime::fromDate(QDate(2028, 2, 29)) << "29/02/2028";
    QTest::newRow("last day of the year")
        << QStringLiteral("31122026") << TDateTime::fromDate(QDate(2026, 12, 31)) << "31/12/2026";
    // Two digits of a year: 00 to 49 are 2000 to 2049, 50 to 99 are 1950 to 1999.
    QTest::newRow("24 is 2024") << QStringLiteral("010124")
                                << TDateTime::fromDate(QDate(2024, 1, 1)) << "01/01/2024";
    // 29 February is accepted here only because 00 is read as 2000, which is a leap year; 1900 is
    // not.
    QTest::newRow("00 is 2000") << QStringLiteral("290200")
                                << TDateTime::fromDate(QDate(2000, 2, 29)) << "29/02/2000";
    QTest::newRow("49 is 2049") << QStringLiteral("311249")
                                << TDateTime::fromDate(QDate(2049, 12, 31)) << "31/12/2049";
    QTest::newRow("50 is 1950") << QStringLiteral("010150")
                                << TDateTime::fromDate(QDate(1950, 1, 1)) << "01/01/1950";
    QTest::newRow("99 is 1999") << QStringLiteral("311299")
                                << TDateTime::fromDate(QDate(1999, 12, 31)) << "31/12/1999";
}

// The counterpart of the impossible dates: the focus really moves on to the next edit, and the
// note "checked depInicio" proves that the handler ran past the check to its end without a
// message.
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
    QFETCH(QString, left);
    QCOMPARE(form_->depInicio->Text(), AnsiString::fromUnicode(left));
}

// The first comparison makes sure that blue is not the colour the edit has anyway, or the later
// ones would prove nothing. The text then goes from 01/02/202, no date, to 01/02/2026 and back by
// one key each way, so the colour must follow every change and not wait for the exit.
void DateEditPlusTest::textShowsInTheValidDateColourOnlyWhileItIsADate()
{
    gul::TDateEditPlus* edit = form_->depInicio;
    const QColor blue = vcl::ToQColor(vcl::clBlue);
    QVERIFY(textColour(edit) != blue);
    type(edit, QStringLiteral("0102202"));
    QVERIFY(textColour(edit) != blue);
    // Sent without the helper, which would put the caret back at 0; the 6 has to land in the last
    // place of the year.
    QTest::keyClicks(edit, QStringLiteral("6"));
    QCOMPARE(textColour(edit), blue);
    // the toolkit setting the palette anew, for another background, keeps the date's colour
    edit->SetColor(vcl::clWhite);
    QCOMPARE(textColour(edit), blue);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QVERIFY(textColour(edit) != blue);
}

// 0.75 is three quarters of a day, that is 18:00, in a TDateTime whose whole part counts days.
void DateEditPlusTest::saveTimeKeepsTheTimeOfDayOfTheDateSetByCode_data()
{
    QTest::addColumn<bool>("saveTime");
    QTest::addColumn<double>("timeOfDay");

    QTest::newRow("time saved") << true << 0.75;
    QTest::newRow("date only") << false << 0.0;
}

// The text shows only the date, so the time must be held apart from it. After 10/01/2026 at 18:00,
// typing "02" makes the day 02/01/2026; with SaveTime on the value still ends in .75, with it off
// it is the bare day. The default TDateTime empties the text back to the mask's blanks.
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
    // The focus starts on the other edit on purpose: the click on the button must then run that
    // edit's exit handler, whose check passes because the edit is empty.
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
    // Labels without a tip are passed over. findChildren returns the labels in child order, so the
    // comparison also checks that the full names run from Sunday to Saturday, like the short
    // captions.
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

    // Escape closes the calendar without writing anything, so the date set before must still
    // stand.
    QTest::keyClick(popup->Calendar(), Qt::Key_Escape);
    QTRY_VERIFY(!popup->isVisible());
    QCOMPARE(edit->Text(), AnsiString("15/03/2026"));
}

// The edit already has the focus when its calendar opens, and gets it back after the pick. The
// list of events must stay empty: opening and closing the calendar does not count as leaving the
// edit.
void DateEditPlusTest::pickingADayWritesItsDate()
{
    gul::TDateEditPlus* edit = form_->depInicio;
    type(edit, QStringLiteral("01022026"));
    QTest::mouseClick(edit->CalendarButton(), Qt::LeftButton);
    gul::DateCalendarPopup* popup = edit->CalendarPopup();
    QVERIFY(popup);
    QTRY_VERIFY(popup->isVisible());
    QCOMPARE(popup->Calendar()->monthShown(), 2);

    // Item views take their mouse events on the viewport. Day 20 lies in the range that cellOfDay
    // can find without meeting the same number from another month.
    auto* grid = popup->Calendar()->findChild<QTableView*>();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellOfDay(popup->Calendar(), 20));
    QTRY_VERIFY(!popup->isVisible());
    QCOMPARE(edit->Text(), AnsiString("20/02/2026"));
    QCOMPARE(edit->GetDate(), TDateTime::fromDate(QDate(2026, 2, 20)));
    QTRY_COMPARE(QApplication::focusWidget(), edit);
    QCOMPARE(form_->events(), QStringList{});
}

void DateEditPlusTest::keysInTheEditDropTheCalendar_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");

    QTest::newRow("F4") << int(Qt::Key_F4) << int(Qt::NoModifier);
    QTest::newRow("Alt+Down") << int(Qt::Key_Down) << int(Qt::AltModifier);
}

// With the keyboard alone: the key drops the calendar on the typed date's month, the arrows move
// the day and Enter writes it.
void DateEditPlusTest::keysInTheEditDropTheCalendar()
{
    // The typed 10/03/2026 is the day selected at the start, so one press of Right followed by
    // Return must write 11/03/2026.
    QFETCH(int, key);
    QFETCH(int, modifiers);
    gul::TDateEditPlus* edit = form_->depInicio;
    type(edit, QStringLiteral("10032026"));
    QTest::keyClick(edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    gul::DateCalendarPopup* popup = edit->CalendarPopup();
    QVERIFY(popup);
    QTRY_VERIFY(popup->isVisible());
    QCOMPARE(popup->Calendar()->selectedDate(), QDate(2026, 3, 10));
    // The focus may sit on the calendar itself or on a widget inside it, so both are accepted, and
    // the keys go to whichever widget has it.
    QTRY_VERIFY(popup->Calendar()->hasFocus() ||
                popup->Calendar()->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(!popup->isVisible());
    QCOMPARE(edit->Text(), AnsiString("11/03/2026"));
    QVERIFY2(edit->CalendarButton()->accessibleName().startsWith(QStringLiteral("Calendário: ")),
             qPrintable(edit->CalendarButton()->accessibleName()));
}

// Checks values that come from the form's definition and not from code. The text holds spaces
// where the mask shows "_", and keeps the separators. The weekday names start at Sunday, so index
// 6 is Saturday.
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
    // The button lies inside the edit's own rectangle, so it takes no space from the controls
    // beside it.
    QVERIFY(edit->rect().contains(edit->CalendarButton()->geometry()));
    QCOMPARE(edit->palette().color(edit->backgroundRole()), vcl::ToQColor(vcl::clInfoBk));
}

// Drops the calendar down from the edit as its button does, on a day the test chooses.
// Qt lists no popup among the application's windows: the calendar is listed while it shows, a
// window named for its edit, with its days named for their month.
void DateEditPlusTest::theOpenCalendarIsAWindowOfTheApplicationForScreenReaders()
{
    gul::TDateEditPlus* edit = form_->depFim;
    edit->setAccessibleName(QStringLiteral("Vencimento até"));
    edit->SetText(AnsiString("15/03/2026"));
    QTest::mouseClick(edit->CalendarButton(), Qt::LeftButton);
    gul::DateCalendarPopup* popup = edit->CalendarPopup();
    QVERIFY(popup);
    QTRY_VERIFY(popup->isVisible());
    QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
    QVERIFY(application);
    // Searches the application's children anew at each call, since the calendar is among them only
    // while it shows. The match is by object and not by name, and null means that it is not
    // listed.
    const auto listed = [application, popup]() -> QAccessibleInterface* {
        for (int index = 0; index < application->childCount(); ++index) {
            QAccessibleInterface* child = application->child(index);
            if (child && child->object() == popup)
                return child;
        }
        return nullptr;
    };
    QAccessibleInterface* window = listed();
    QVERIFY(window);
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Calendário: Vencimento até"));
    QCOMPARE(window->parent(), application);
    // The calendar comes after the windows already listed, so their indexes stay as they were
    // while it is open.
    QCOMPARE(application->indexOfChild(window), application->childCount() - 1);
    const auto* days = popup->Calendar()->findChild<QTableView*>();
    QVERIFY(days);
    QCOMPARE(days->accessibleName(), QStringLiteral("Dias de março de 2026"));

    QTest::keyClick(popup->Calendar(), Qt::Key_Escape);
    QTRY_VERIFY(!popup->isVisible());
    QVERIFY(!listed());
}

// Returns null when the focus or the popup does not come in time, for the caller to check; QVERIFY
// cannot be used in a function that returns a value.
gul::DateCalendarPopup* DateEditPlusTest::dropDown(gul::TDateEditPlus* edit, const QDate& today)
{
    // Fixes what the edit takes for today, so that the expected periods do not depend on the day
    // the tests run. The date is captured by value because the edit can still ask for it after
    // this function has returned.
    edit->SetClock([today] { return today; });
    if (!GulControlsEnvironment::focus(edit))
        return nullptr;
    // Cleared after the focus has moved and before the click, so the events a test sees afterwards
    // come from the calendar alone.
    form_->clearEvents();
    QTest::mouseClick(edit->CalendarButton(), Qt::LeftButton);
    gul::DateCalendarPopup* popup = edit->CalendarPopup();
    if (!popup || !QTest::qWaitFor([popup] { return popup->isVisible(); }))
        return nullptr;
    return popup;
}

// The rows sit where date arithmetic tends to slip. A week runs from Sunday to Saturday: Thursday
// 29/02/2024 gives 25/02 to 02/03, and a Sunday starts its own week. The previous month of
// 31/03/2024 is the whole of February, though it has no day 31.
void DateEditPlusTest::presetFillsTheRangeSeenFromToday_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("mnemonic");
    QTest::addColumn<bool>("fromTheEnd"); // the calendar of the range's second edit
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");

    const auto row = [](const char* name, const char* today, Qt::Key key, bool fromTheEnd,
                        const char* first, const char* last) {
        QTest::newRow(name) << day(today) << int(key) << fromTheEnd << day(first) << day(last);
    };
    row("Hoje, 29 February", "29/02/2024", Qt::Key_H, false, "29/02/2024", "29/02/2024");
    row("Esta semana, a Thursday", "29/02/2024", Qt::Key_S, false, "25/02/2024", "02/03/2024");
    row("Esta semana, a Sunday", "01/06/2025", Qt::Key_S, true, "01/06/2025", "07/06/2025");
    row("Esta semana, a Saturday across the year", "03/01/2026", Qt::Key_S, false, "28/12/2025",
        "03/01/2026");
    row("Este mês, a leap February", "10/02/2024", Qt::Key_M, false, "01/02/2024", "29/02/2024");
    row("Este mês, a common February", "28/02/2023", Qt::Key_M, true, "01/02/2023", "28/02/2023");
    row("Este mês, the year's last day", "31/12/2025", Qt::Key_M, false, "01/12/2025",
        "31/12/2025");
    row("Mês passado, from January", "01/01/2026", Qt::Key_P, false, "01/12/2025", "31/12/2025");
    row("Mês passado, from 31 March of a leap year", "31/03/2024", Qt::Key_P, true, "01/02/2024",
        "29/02/2024");
    row("Mês passado, 1900 not leap", "01/03/1900", Qt::Key_P, false, "01/02/1900", "28/02/1900");
    row("Mês passado, 2000 leap", "15/03/2000", Qt::Key_P, false, "01/02/2000", "29/02/2000");
    row("Mês passado, from 31 May", "31/05/2025", Qt::Key_P, false, "01/04/2025", "30/04/2025");
    row("Este ano, a leap year", "29/02/2024", Qt::Key_A, false, "01/01/2024", "31/12/2024");
    row("Ano passado, on 1 January", "01/01/2025", Qt::Key_N, true, "01/01/2024", "31/12/2024");
    row("Ano passado, on 31 December", "31/12/2025", Qt::Key_N, false, "01/01/2024", "31/12/2024");
}

// Each preset by its mnemonic, from the calendar of either edit: the first edit in tab order gets
// the period's first day, the other its last; the focus stays on the edit the calendar came from,
// so no exit handler runs.
void DateEditPlusTest::presetFillsTheRangeSeenFromToday()
{
    QFETCH(QDate, today);
    QFETCH(int, mnemonic);
    QFETCH(bool, fromTheEnd);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    // An old date in the first edit shows two things: the preset overwrites it, and the period is
    // counted from today and not from the month on display.
    form_->depInicio->SetText(AnsiString("05/05/2020"));
    gul::TDateEditPlus* opener = fromTheEnd ? form_->depFim : form_->depInicio;
    gul::DateCalendarPopup* popup = dropDown(opener, today);
    QVERIFY(popup);
    QCOMPARE(shownPresets(*popup),
             (QStringList{"Hoje", "Esta semana", QStringLiteral("Este mês"),
                          QStringLiteral("Mês passado"), "Este ano", "Ano passado"}));
    // Opened from the first edit the calendar shows May, the month of 05/05/2020; the second edit
    // is empty, so its calendar opens on today's month.
    QCOMPARE(popup->Calendar()->monthShown(), fromTheEnd ? today.month() : 5);

    QTest::keyClick(popup->Calendar(), Qt::Key(mnemonic), Qt::AltModifier);
    QTRY_VERIFY(!popup->isVisible());
    QCOMPARE(form_->depInicio->GetDate(), TDateTime::fromDate(first));
    QCOMPARE(form_->depFim->GetDate(), TDateTime::fromDate(last));
    QTRY_COMPARE(QApplication::focusWidget(), opener);
    QCOMPARE(form_->events(), QStringList{});
    QVERIFY(environment_.messages().texts().isEmpty());
}

// With the tab order against the order of making, the range follows the Tab key. Tab goes from
// the days to the presets, and Enter takes the one it is on.
void DateEditPlusTest::presetsFollowTheTabOrderAndAreReachedByTab()
{
    // The order is turned round, so depFim is now the start of the range and gets 01/08/2025,
    // while depInicio, from which the calendar was opened, gets 31/08/2025.
    form_->depInicio->SetTabOrder(1);
    form_->depFim->SetTabOrder(0);
    gul::DateCalendarPopup* popup = dropDown(form_->depInicio, day("15/08/2025"));
    QVERIFY(popup);
    // The calendar may hand its focus on to a proxy, in which case that widget is the one expected
    // to hold it.
    QCOMPARE(QApplication::focusWidget(),
             popup->Calendar()->focusProxy() ? popup->Calendar()->focusProxy() : popup->Calendar());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), popup->PresetButton(gul::DatePreset::Today));
    // Two steps from "Hoje" pass over "Esta semana" and reach "Este mês".
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), popup->PresetButton(gul::DatePreset::ThisMonth));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(!popup->isVisible());
    QCOMPARE(form_->depFim->Text(), AnsiString("01/08/2025"));
    QCOMPARE(form_->depInicio->Text(), AnsiString("31/08/2025"));
    QTRY_COMPARE(QApplication::focusWidget(), form_->depInicio);
    QCOMPARE(form_->events(), QStringList{});
}

// A range needs exactly two date edits in the same group, both of them open to writing. Each row
// breaks one of these conditions.
void DateEditPlusTest::anEditWithoutARangeIsOfferedTodayAlone_data()
{
    QTest::addColumn<QString>("group");

    QTest::newRow("alone in its group") << QStringLiteral("alone");
    QTest::newRow("one of three") << QStringLiteral("three");
    QTest::newRow("the other is read-only") << QStringLiteral("read-only");
    QTest::newRow("the other is disabled") << QStringLiteral("disabled");
}

// "Hoje" fills the edit whose calendar it is and no other.
void DateEditPlusTest::anEditWithoutARangeIsOfferedTodayAlone()
{
    QFETCH(QString, group);
    gul::TDateEditPlus* edit = form_->depInicio;
    if (group == QStringLiteral("alone")) {
        // The group box owns the new edit and deletes it with the form. It must be shown
        // explicitly, because a child added to a parent already on screen starts hidden.
        edit = new gul::TDateEditPlus(form_->grbLista);
        edit->setGeometry(5, 60, 100, 21);
        edit->show();
    } else if (group == QStringLiteral("three")) {
        auto* third = new gul::TDateEditPlus(form_->grbDatas);
        third->setGeometry(5, 60, 100, 21);
        third->show();
    } else if (group == QStringLiteral("read-only")) {
        form_->depFim->SetReadOnly(true);
    } else {
        form_->depFim->setEnabled(false);
    }
    // Serves as a mark: if "Hoje" wrote to the other edit as well, this date would be gone at the
    // end. Text set by code gets through even when the edit is read-only or disabled.
    form_->depFim->SetText(AnsiString("05/05/2020"));
    gul::DateCalendarPopup* popup = dropDown(edit, day("29/02/2024"));
    QVERIFY(popup);
    QCOMPARE(shownPresets(*popup), QStringList{"Hoje"});
    // A key for a preset that is not offered must change nothing and leave the calendar open; the
    // Alt+H after it shows that the mnemonics do work here.
    QTest::keyClick(popup->Calendar(), Qt::Key_M, Qt::AltModifier); // not offered
    QVERIFY(popup->isVisible());
    QTest::keyClick(popup->Calendar(), Qt::Key_H, Qt::AltModifier);
    QTRY_VERIFY(!popup->isVisible());
    QCOMPARE(edit->Text(), AnsiString("29/02/2024"));
    QCOMPARE(form_->depFim->Text(), AnsiString("05/05/2020"));
}

// Makes the QApplication and runs the tests. The moc output is included below because a class with
// Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(DateEditPlusTest)
#include "tst_dateeditplus.moc"
