/*
 * Edits a date as masked day/month/year text, with a calendar that drops down from a button or the
 * keyboard. The date itself lives in the text: typedDate parses it afresh for GetDate,
 * CheckValidDate, the text colour and the calendar's starting day, while the time of day is held
 * apart in timeOfDay_. Picked days and presets come back as text through writePicked. Two edits
 * under one parent can form a range, which a preset fills at both ends.
 */
#include "gul/TDateEditPlus.h"

#include "gul/Consiste.h"
#include "gul/DateCalendarPopup.h"
#include "vcl/EventGuard.h"
#include "vcl/Graphics.h"
#include "vcl/TabOrder.h"

#include <QEvent>
#include <QFocusEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QPixmap>
#include <QScopedValueRollback>
#include <QStringList>
#include <QStyle>
#include <QToolButton>

#include <cmath>

namespace gul {

namespace {

const QString kDateFormat = QStringLiteral("dd/MM/yyyy");
constexpr int kButtonPadding = 4;
constexpr int kYearDigits = 4;
constexpr int kShortYearDigits = 2;
// Two-digit years below this one are of this century, the others of the last.
constexpr int kShortYearPivot = 50;

// A field of the mask as a number; the blanks the mask leaves around the digits don't count.
std::optional<int> fieldValue(const QString& field, qsizetype fewestDigits)
{
    const QString digits = field.trimmed();
    // With a minimum of one digit, a blank field gives no value rather than zero.
    if (digits.size() < fewestDigits)
        return std::nullopt;
    bool ok = false;
    const int value = digits.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// The year field: four digits, or two (00 to 49 for 2000 to 2049, 50 to 99 for 1950 to 1999).
std::optional<int> yearValue(const QString& field)
{
    const qsizetype digits = field.trimmed().size();
    // A half-typed year such as "202" gives nothing, so it is not read as the year 202.
    if (digits != kYearDigits && digits != kShortYearDigits)
        return std::nullopt;
    const std::optional<int> year = fieldValue(field, digits);
    if (!year || digits == kYearDigits)
        return year;
    return *year < kShortYearPivot ? 2000 + *year : 1900 + *year;
}

bool hasShortYear(const QStringList& fields)
{
    return fields.size() == 3 && fields.at(2).trimmed().size() == kShortYearDigits;
}

// The text as the operator typed it: without the mask's blanks, nor the separators after the
// last digit ("12/__/____" is "12").
QString typedPart(QString shown, QChar blank)
{
    // Blanks go first so that the separators between empty fields end up last: "12/__/____"
    // becomes "12//", then "12".
    shown.remove(blank);
    while (shown.endsWith(QLatin1Char('/')))
        shown.chop(1);
    return shown;
}

// The time of day a date-time holds; before 1899-12-30 it is still read forward from midnight.
double timeOfDayOf(double days)
{
    // For -1.25, trunc gives -1 and the time is 0.25, which is 06:00.
    return std::fabs(days - std::trunc(days));
}

// The inverse of timeOfDayOf for a whole day: -1 with 0.25 gives -1.25. Adding would give -0.75,
// which falls on day 0 at 18:00.
double atTimeOfDay(double day, double timeOfDay)
{
    return day < 0 ? day - timeOfDay : day + timeOfDay;
}

} // namespace

TDateEditPlus::TDateEditPlus(QWidget* parent)
    : vcl::TCustomMaskEdit(parent), calendarButton_(new QToolButton(this))
{
    // The slashes must stay part of Text(), because typedDate splits on them.
    SetEditMask(rtl::AnsiString("!99/99/9999;1;_"));
    // A click on the button must not take the focus out of the edit and set off focusOutEvent;
    // DropDown focuses the edit itself.
    calendarButton_->setFocusPolicy(Qt::NoFocus);
    calendarButton_->setCursor(Qt::ArrowCursor);
    calendarButton_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    calendarButton_->setToolTip(QStringLiteral("Calendário (F4)"));
    connect(calendarButton_, &QToolButton::clicked, this,
            [this] { vcl::RunGuarded([this] { DropDown(); }); });
    // textChanged fires for text set by code as well as typed, so picked dates are coloured too.
    connect(this, &QLineEdit::textChanged, this, &TDateEditPlus::updateTextColor);
    placeCalendarButton();
}

void TDateEditPlus::SetValidDateColor(vcl::TColor color)
{
    validDateColor_ = color;
    updateTextColor();
}

void TDateEditPlus::SetButtonBitmap(const vcl::TBitmap& bitmap)
{
    buttonBitmap_ = bitmap;
    calendarButton_->setIcon(
        bitmap.isEmpty() ? QIcon() : QIcon(QPixmap::fromImage(bitmap.transparentImage())));
    if (!bitmap.isEmpty())
        calendarButton_->setIconSize(QSize(bitmap.width(), bitmap.height()));
    // The button's width comes from the bitmap, so the text margin has to be worked out again.
    placeCalendarButton();
}

// Text that is no real date gives a default TDateTime. With saveTime_, the time of the last
// SetDate is joined to whatever day the text now holds: after SetDate(45000.25), typing the next
// day gives 45001.25.
rtl::TDateTime TDateEditPlus::GetDate() const
{
    const std::optional<QDate> date = typedDate();
    if (!date)
        return {};
    const double day = rtl::TDateTime::fromDate(*date).value();
    return rtl::TDateTime(saveTime_ ? atTimeOfDay(day, timeOfDay_) : day);
}

void TDateEditPlus::SetDate(rtl::TDateTime date)
{
    const double days = date.value();
    timeOfDay_ = timeOfDayOf(days);
    // Exactly zero means no date and clears the text; 0.5 is a time on day zero and is written as
    // 30/12/1899.
    SetText(days == 0.0 ? rtl::AnsiString()
                        : rtl::AnsiString::fromUnicode(date.toDate().toString(kDateFormat)));
}

void TDateEditPlus::CheckValidDate()
{
    if (Consiste::EmptyString(Text()) || typedDate())
        return;
    SetFocus();
    // The blank is taken from the mask in force, so the message shows just what was typed even if
    // the mask's blank character changes.
    const QString typed = typedPart(EditText().toUnicode(), vcl::EditMask(EditMask()).blank());
    Consiste::MensErro(rtl::AnsiString::fromUtf8("Data inválida: ") +
                           rtl::AnsiString::fromUnicode(typed) + rtl::AnsiString("."),
                       true);
}

void TDateEditPlus::DropDown()
{
    if (ReadOnly() || !isEnabled())
        return;
    SetFocus();
    // If the focus did not arrive here, the calendar stays closed.
    if (!hasFocus())
        return;
    // Built on first use and kept, so its signals are connected once; names and presets below are
    // refreshed at each opening.
    if (!popup_) {
        popup_ = new DateCalendarPopup(this);
        connect(popup_, &DateCalendarPopup::datePicked, this, [this](const QDate& date) {
            vcl::RunGuarded([this, &date] { writePicked(date); });
        });
        connect(popup_, &DateCalendarPopup::presetChosen, this, [this](DatePreset preset) {
            vcl::RunGuarded([this, preset] { applyPreset(preset); });
        });
    }
    QStringList names;
    for (const rtl::AnsiString& name : nomeSemana_)
        names.append(name.toUnicode());
    popup_->SetWeekdayNames(names);
    // A lone edit has no place for the two ends of a period, so it is offered today alone.
    popup_->SetPresets(Range() ? AllDatePresets() : QList{DatePreset::Today});
    popup_->Open(typedDate().value_or(Today()), mapToGlobal(rect().bottomLeft()));
}

QDate TDateEditPlus::Today() const
{
    // The calendar's starting day and the presets both ask here, so a clock that is set governs
    // both.
    return clock_ ? clock_() : QDate::currentDate();
}

void TDateEditPlus::resizeEvent(QResizeEvent* event)
{
    vcl::TCustomMaskEdit::resizeEvent(event);
    placeCalendarButton();
}

// The toolkit sets the whole palette when the colour or the font changes: the date's colour
// goes back on top.
void TDateEditPlus::changeEvent(QEvent* event)
{
    vcl::TCustomMaskEdit::changeEvent(event);
    // updateTextColor sets the palette itself, which brings this event back; colouring_ stops that
    // from recursing.
    if (event->type() == QEvent::PaletteChange && !colouring_)
        updateTextColor();
}

void TDateEditPlus::keyPressEvent(QKeyEvent* event)
{
    // The keypad flag is dropped so that Alt with the keypad's Down arrow counts too.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool dropsDown = (event->key() == Qt::Key_F4 && modifiers == Qt::NoModifier) ||
                           (event->key() == Qt::Key_Down && modifiers == Qt::AltModifier);
    if (!dropsDown) {
        vcl::TCustomMaskEdit::keyPressEvent(event);
        return;
    }
    vcl::RunGuarded([this] { DropDown(); });
}

void TDateEditPlus::focusOutEvent(QFocusEvent* event)
{
    // Done before the base class handles the loss of focus, so it meets the finished text:
    // "05/03/24" is already "05/03/2024".
    vcl::RunGuarded([this] { writeWholeYear(); });
    vcl::TCustomMaskEdit::focusOutEvent(event);
}

// A real date typed with a year of two digits is written with its whole year.
void TDateEditPlus::writeWholeYear()
{
    if (!hasShortYear(Text().toUnicode().split(QLatin1Char('/'))))
        return;
    // An impossible date such as 31/02/24 is left as typed, for CheckValidDate to report.
    if (const std::optional<QDate> date = typedDate())
        SetText(rtl::AnsiString::fromUnicode(date->toString(kDateFormat)));
}

std::optional<QDate> TDateEditPlus::typedDate() const
{
    const QStringList fields = Text().toUnicode().split(QLatin1Char('/'));
    if (fields.size() != 3)
        return std::nullopt;
    const std::optional<int> day = fieldValue(fields.at(0), 1);
    const std::optional<int> month = fieldValue(fields.at(1), 1);
    const std::optional<int> year = yearValue(fields.at(2));
    if (!day || !month || !year)
        return std::nullopt;
    const QDate date(*year, *month, *day);
    // QDate knows month lengths and leap years: 29/02/24 is accepted, 29/02/23 is not.
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

void TDateEditPlus::placeCalendarButton()
{
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    // With a height of 24 and a frame of 2 the side is 20; an edit lower than its two frames gets
    // 0, not a negative size.
    const int side = qMax(0, height() - 2 * frame);
    const int width = buttonBitmap_.isEmpty() ? side : buttonBitmap_.width() + kButtonPadding;
    calendarButton_->setGeometry(this->width() - frame - width, frame, width, side);
    // Keeps the text from running underneath the button.
    setTextMargins(0, 0, width, 0);
}

void TDateEditPlus::updateTextColor()
{
    // Restored on every way out, the early return included.
    const QScopedValueRollback colouring(colouring_, true);
    const vcl::TColor wanted = typedDate() ? validDateColor_ : Font()->Color();
    QPalette colours = palette();
    const QColor text = vcl::ToQColor(wanted);
    // Nothing to change, so no palette change is sent; the disabled colour is not touched here at
    // all.
    if (colours.color(QPalette::Active, QPalette::Text) == text &&
        colours.color(QPalette::Inactive, QPalette::Text) == text)
        return;
    colours.setColor(QPalette::Active, QPalette::Text, text);
    colours.setColor(QPalette::Inactive, QPalette::Text, text);
    setPalette(colours);
}

void TDateEditPlus::writePicked(const QDate& date)
{
    // timeOfDay_ stays as it was, so with saveTime_ a picked day keeps the earlier time.
    SetText(rtl::AnsiString::fromUnicode(date.toString(kDateFormat)));
}

// The range is looked for again: the group may have changed since the calendar dropped down.
void TDateEditPlus::applyPreset(DatePreset preset)
{
    const DatePeriod period = PeriodOf(preset, Today());
    const std::optional<DateRange> range = Range();
    // No longer a range: this edit alone takes the first day of the period.
    if (!range) {
        writePicked(period.first);
        return;
    }
    // The ends go by the range's order, whichever of the two edits dropped the calendar down.
    range->first->writePicked(period.first);
    range->last->writePicked(period.last);
}

std::optional<DateRange> TDateEditPlus::Range() const
{
    constexpr int kEditsInRange = 2;
    const QWidget* group = parentWidget();
    if (!group)
        return std::nullopt;
    // Direct children include this edit itself; edits in nested containers are not counted.
    const QList<TDateEditPlus*> edits =
        group->findChildren<TDateEditPlus*>(QString(), Qt::FindDirectChildrenOnly);
    if (edits.size() != kEditsInRange)
        return std::nullopt;
    // The Tab key's order; an edit it passes over (hidden, disabled) is no part of a range.
    const QList<QWidget*> chain = vcl::TabChain(group);
    const qsizetype one = chain.indexOf(edits.first());
    const qsizetype other = chain.indexOf(edits.last());
    if (one < 0 || other < 0 || edits.first()->ReadOnly() || edits.last()->ReadOnly())
        return std::nullopt;
    // findChildren does not follow the Tab order, so the positions in the chain decide which edit
    // is the start.
    return one < other ? DateRange{edits.first(), edits.last()}
                       : DateRange{edits.last(), edits.first()};
}

} // namespace gul
