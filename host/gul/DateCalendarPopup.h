#pragma once

#include "gul/DatePeriod.h"

#include <QDate>
#include <QFrame>
#include <QHash>
#include <QList>
#include <QStringList>

class QCalendarWidget;
class QLabel;
class QPushButton;
class QTableView;

namespace gul {

// The month calendar that drops down from a date edit: a month bar, the weekday names the edit
// gives (Sunday first) and the days of the month. Picking a day, by a click or with Enter,
// gives its date and closes the calendar; Esc or a click outside closes it with no date. Under
// the days, the presets the edit offers ("Hoje", "Esta semana", ...), reached by Tab or by their
// mnemonics (Alt+H, Alt+S, Alt+M, Alt+P, Alt+A, Alt+N): choosing one closes the calendar and
// tells which; the edit fills the dates.
class DateCalendarPopup : public QFrame {
    Q_OBJECT

public:
    explicit DateCalendarPopup(QWidget* parent);

    // Names for the weekday columns, Sunday first; a day without a name here keeps the pt-BR one.
    void SetWeekdayNames(const QStringList& names);
    // What the weekday columns show, Sunday first: the first three letters of each name (the
    // whole name is the column's tooltip).
    QStringList WeekdayCaptions() const;

    // The presets offered, in their own order; none leaves the bar out.
    void SetPresets(const QList<DatePreset>& presets);
    QPushButton* PresetButton(DatePreset preset) const { return presetButtons_.value(preset); }

    // Shows the month of `date` with it selected, below-left at `position` (global).
    void Open(const QDate& date, const QPoint& position);

    QCalendarWidget* Calendar() const { return calendar_; }

signals:
    void datePicked(const QDate& date);
    void presetChosen(gul::DatePreset preset);

private:
    QWidget* makeMonthBar();
    QWidget* makeWeekdayRow();
    QWidget* makePresetBar();
    void showMonth(int year, int month);
    void pick(const QDate& date);

    QCalendarWidget* calendar_;
    QTableView* days_ = nullptr; // the calendar's grid of days
    QLabel* monthCaption_ = nullptr;
    QList<QLabel*> weekdays_;
    QWidget* presetBar_ = nullptr;
    QHash<DatePreset, QPushButton*> presetButtons_;
};

} // namespace gul
