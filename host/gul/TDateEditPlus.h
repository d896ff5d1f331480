#pragma once

#include "rtl/AnsiString.h"
#include "rtl/TDateTime.h"
#include "vcl/TBitmap.h"
#include "vcl/TCustomMaskEdit.h"
#include "vcl/Types.h"

#include "gul/DatePeriod.h"
#include "gul/DateRange.h"

#include <QDate>

#include <functional>
#include <optional>

class QToolButton;

namespace gul {

class DateCalendarPopup;

// A date edit: the mask "!99/99/9999" (day, month, year) and, at its right, a button showing
// ButtonBitmap that drops down a month calendar naming the weekdays by NomeSemana (Sunday
// first); picking a day writes its date into the edit. F4 or Alt+Down in the edit drops it down
// as well. The text shows in ValidDateColor while it is a real date, in the font's colour
// otherwise. A year of two digits is a year of 1950 to 2049 (00 to 49 are 20xx, 50 to 99 are
// 19xx), written whole once the focus leaves the edit ("01/01/24" becomes "01/01/2024").
//
// The calendar also offers periods seen from today ("Hoje", "Esta semana", "Este mês", "Mês
// passado", "Este ano", "Ano passado"). An edit that makes a range with the other date edit of
// its group (Range) fills both texts: the first in tab order gets the period's first day,
// the other its last. An edit with no such partner is offered "Hoje" alone, for itself. The texts
// are written as a picked day is; the focus stays where it was, so each edit's own check runs
// when the operator leaves it, as always.
class TDateEditPlus : public vcl::TCustomMaskEdit {
    Q_OBJECT
    Q_PROPERTY(vcl::TColor ValidDateColor READ ValidDateColor WRITE SetValidDateColor)
    Q_PROPERTY(vcl::TBitmap ButtonBitmap READ ButtonBitmap WRITE SetButtonBitmap)
    Q_PROPERTY(rtl::AnsiStringList NomeSemana READ NomeSemana WRITE SetNomeSemana)
    Q_PROPERTY(bool SaveTime READ SaveTime WRITE SetSaveTime)
    Q_PROPERTY(rtl::TDateTime Date READ GetDate WRITE SetDate)

public:
    explicit TDateEditPlus(QWidget* parent = nullptr);

    vcl::TColor ValidDateColor() const { return validDateColor_; }
    void SetValidDateColor(vcl::TColor color);
    vcl::TBitmap ButtonBitmap() const { return buttonBitmap_; }
    // The colour of the bitmap's bottom-left pixel is drawn transparent, as on every glyph.
    void SetButtonBitmap(const vcl::TBitmap& bitmap);
    rtl::AnsiStringList NomeSemana() const { return nomeSemana_; }
    void SetNomeSemana(const rtl::AnsiStringList& names) { nomeSemana_ = names; }
    // With SaveTime, a date set by code keeps its time of day through the user's editing of the
    // date: GetDate gives the typed date at that time. Without it, GetDate gives midnight.
    bool SaveTime() const { return saveTime_; }
    void SetSaveTime(bool saveTime) { saveTime_ = saveTime; }

    // The typed date; 0 when the text holds no date, or one that is not a real date.
    rtl::TDateTime GetDate() const;
    // Writes the date into the edit; 0 empties it.
    void SetDate(rtl::TDateTime date);

    // A text with a date that is not a real date (31/02/2026, or a date typed only in part)
    // moves the focus here, shows "Data inválida: ..." with the text as typed (without the
    // mask's blanks: "Data inválida: 12/05.") and ends the operation under way
    // (Consiste::MensErro with True). An empty text or a real date returns quietly.
    void CheckValidDate();

    // What "today" is for the calendar and its periods; the system's date unless set.
    using Clock = std::function<QDate()>;
    void SetClock(Clock clock) { clock_ = std::move(clock); }
    QDate Today() const;

    // Drops the calendar down from the edit, showing the typed date's month (today's when there
    // is none). Nothing happens while the edit is read-only or disabled, or when the focus
    // cannot come to it (a check of the control that had it kept it there).
    void DropDown();
    // The range the edit belongs to: the date edits of its group (its parent), when there are
    // exactly two, in tab order, and both take typing (shown, enabled, not read-only). Nothing
    // when the edit stands alone in its group, shares it with more than one other, or the other
    // does not take typing.
    std::optional<DateRange> Range() const;
    QToolButton* CalendarButton() const { return calendarButton_; }
    // Null until the calendar first drops down.
    DateCalendarPopup* CalendarPopup() const { return popup_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    std::optional<QDate> typedDate() const;
    void writeWholeYear();
    void placeCalendarButton();
    void updateTextColor();
    void writePicked(const QDate& date);
    void applyPreset(DatePreset preset);

    QToolButton* calendarButton_;
    DateCalendarPopup* popup_ = nullptr;
    vcl::TColor validDateColor_ = vcl::clWindowText;
    vcl::TBitmap buttonBitmap_;
    rtl::AnsiStringList nomeSemana_;
    Clock clock_;
    bool saveTime_ = false;
    double timeOfDay_ = 0.0;
    bool colouring_ = false;
};

} // namespace gul
