/*
 * Builds and runs a popup month calendar in Brazilian Portuguese that reports either one picked
 * day or a preset period. The constructor stacks a month bar, a weekday row, Qt's calendar and a
 * grid of preset buttons, replacing the calendar's own bar and headers. Open sets the date,
 * refreshes the captions and shows the popup; moving to another month comes back through
 * showMonth. A choice closes the popup and then emits datePicked or presetChosen, so the popup
 * itself computes no period.
 */
#include "gul/DateCalendarPopup.h"

#include "vcl/AccessiblePopups.h"

#include <QCalendarWidget>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace gul {

namespace {

constexpr int kDaysInWeek = 7;
constexpr int kCaptionLength = 3;
constexpr int kPresetsPerRow = 3;

QLocale brazilianLocale()
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil);
}

// Sunday first, as Qt numbers the days Monday first.
Qt::DayOfWeek dayOfColumn(int column)
{
    // Columns 1 to 6 match Qt's Monday (1) to Saturday (6); Sunday is 7 in Qt, so column 0 needs
    // its own case.
    return column == 0 ? Qt::Sunday : static_cast<Qt::DayOfWeek>(column);
}

QString capitalised(QString text)
{
    // Indexing the first character of an empty string is not allowed, so empty text passes through
    // as it is.
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

// Gives each preset button a fixed object name, independent of its caption; a value outside the
// enumeration gets an empty name.
QString presetButtonName(DatePreset preset)
{
    switch (preset) {
    case DatePreset::Today:
        return QStringLiteral("btnHoje");
    case DatePreset::ThisWeek:
        return QStringLiteral("btnEstaSemana");
    case DatePreset::ThisMonth:
        return QStringLiteral("btnEsteMes");
    case DatePreset::LastMonth:
        return QStringLiteral("btnMesPassado");
    case DatePreset::ThisYear:
        return QStringLiteral("btnEsteAno");
    case DatePreset::LastYear:
        return QStringLiteral("btnAnoPassado");
    }
    return {};
}

QToolButton* monthStepButton(Qt::ArrowType arrow, const QString& tip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setAutoRaise(true);
    // Clicking an arrow leaves the keyboard focus on the calendar, so the arrow keys go on moving
    // through its days.
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolTip(tip);
    return button;
}

} // namespace

DateCalendarPopup::DateCalendarPopup(QWidget* parent)
    : QFrame(parent, Qt::Popup), calendar_(new QCalendarWidget(this))
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    // The calendar's own bar and header name months and days by the locale; ours name the
    // weekdays as the edit says, so the calendar shows only the days.
    calendar_->setLocale(brazilianLocale());
    calendar_->setFirstDayOfWeek(Qt::Sunday);
    calendar_->setNavigationBarVisible(false);
    calendar_->setHorizontalHeaderFormat(QCalendarWidget::NoHorizontalHeader);
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar_->setGridVisible(false);
    // Qt offers no accessor for the calendar's inner table, so it is looked up by type; showMonth
    // tests days_ before naming it.
    if (auto* days = calendar_->findChild<QTableView*>())
        days_ = days;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(makeMonthBar());
    layout->addWidget(makeWeekdayRow());
    layout->addWidget(calendar_);
    layout->addWidget(makePresetBar());
    // Must come after makeWeekdayRow, which creates the labels this fills. The empty list gives
    // every column its locale name.
    SetWeekdayNames({});

    // A mouse click and the Enter key arrive as different signals, and both end in pick.
    connect(calendar_, &QCalendarWidget::clicked, this, &DateCalendarPopup::pick);
    connect(calendar_, &QCalendarWidget::activated, this, &DateCalendarPopup::pick);
    connect(calendar_, &QCalendarWidget::currentPageChanged, this, &DateCalendarPopup::showMonth);
}

QWidget* DateCalendarPopup::makeMonthBar()
{
    auto* bar = new QWidget(this);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* previous = monthStepButton(Qt::LeftArrow, QStringLiteral("Mês anterior"), bar);
    auto* next = monthStepButton(Qt::RightArrow, QStringLiteral("Próximo mês"), bar);
    previous->setAccessibleName(previous->toolTip());
    next->setAccessibleName(next->toolTip());
    monthCaption_ = new QLabel(bar);
    monthCaption_->setAlignment(Qt::AlignCenter);
    layout->addWidget(previous);
    layout->addWidget(monthCaption_, 1);
    layout->addWidget(next);
    connect(previous, &QToolButton::clicked, calendar_, &QCalendarWidget::showPreviousMonth);
    connect(next, &QToolButton::clicked, calendar_, &QCalendarWidget::showNextMonth);
    return bar;
}

QWidget* DateCalendarPopup::makeWeekdayRow()
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(0);
    for (int column = 0; column < kDaysInWeek; ++column) {
        auto* caption = new QLabel(row);
        caption->setAlignment(Qt::AlignCenter);
        layout->addWidget(caption, 1);
        // Appended in column order, so an index in weekdays_ is also the column, with Sunday at 0.
        weekdays_.append(caption);
    }
    return row;
}

QWidget* DateCalendarPopup::makePresetBar()
{
    presetBar_ = new QWidget(this);
    auto* layout = new QGridLayout(presetBar_);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    const QList<DatePreset> presets = AllDatePresets();
    for (int index = 0; index < presets.size(); ++index) {
        const DatePreset preset = presets.at(index);
        auto* button = new QPushButton(DatePresetCaption(preset), presetBar_);
        button->setObjectName(presetButtonName(preset));
        button->setAutoDefault(true); // Enter presses it, as Space does
        // Fills the grid row by row: with three to a row, index 4 lands in row 1, column 1.
        layout->addWidget(button, index / kPresetsPerRow, index % kPresetsPerRow);
        presetButtons_.insert(preset, button);
        connect(button, &QPushButton::clicked, this, [this, preset] {
            // Closes first, so that whatever the receiver opens or focuses does not meet a popup
            // still on screen.
            close();
            emit presetChosen(preset);
        });
    }
    return presetBar_;
}

// Shows just the buttons of the given presets. The order of the list has no effect, since each
// button keeps the grid cell it got in makePresetBar; an empty list hides the whole bar.
void DateCalendarPopup::SetPresets(const QList<DatePreset>& presets)
{
    for (auto button = presetButtons_.cbegin(); button != presetButtons_.cend(); ++button)
        button.value()->setVisible(presets.contains(button.key()));
    presetBar_->setVisible(!presets.isEmpty());
}

// Takes the names Sunday first. A short list or an empty entry falls back on the locale's name for
// that column, so two names given leave Tuesday to Saturday to the locale.
void DateCalendarPopup::SetWeekdayNames(const QStringList& names)
{
    const QLocale locale = brazilianLocale();
    for (int column = 0; column < kDaysInWeek; ++column) {
        const QString name =
            column < names.size() && !names.at(column).isEmpty()
                ? names.at(column)
                : capitalised(locale.standaloneDayName(dayOfColumn(column), QLocale::LongFormat));
        // The column shows three letters, "Dom" for "Domingo"; the tooltip and the accessible name
        // keep the whole word.
        weekdays_.at(column)->setText(name.left(kCaptionLength));
        weekdays_.at(column)->setToolTip(name);
        weekdays_.at(column)->setAccessibleName(name);
    }
}

// Returns the shortened captions as displayed, not the full names.
QStringList DateCalendarPopup::WeekdayCaptions() const
{
    QStringList captions;
    for (const QLabel* caption : weekdays_)
        captions.append(caption->text());
    return captions;
}

void DateCalendarPopup::Open(const QDate& date, const QPoint& position)
{
    // A window of its own for a screen reader, named for the edit it fills.
    const QString edit = parentWidget() ? parentWidget()->accessibleName() : QString();
    vcl::MarkAsAccessibleWindow(*this, edit.isEmpty() ? QStringLiteral("Calendário")
                                                      : QStringLiteral("Calendário: %1").arg(edit));
    calendar_->setSelectedDate(date);
    calendar_->setCurrentPage(date.year(), date.month());
    // The calendar signals a page change only when the month or year differs from the one shown,
    // so reopening on the same month would otherwise leave the captions unset or stale.
    showMonth(date.year(), date.month());
    // Sized after the captions are set and before showing, so the popup appears at its final size.
    adjustSize();
    move(position);
    show();
    // Focus goes to the calendar once it is visible, so the keyboard can choose a day at once.
    calendar_->setFocus(Qt::PopupFocusReason);
}

// Writes the month caption and the accessible names. The locale gives month names in lower case,
// so March 2026 is captioned "Março de 2026", while the name inside the days' sentence stays
// uncapitalised.
void DateCalendarPopup::showMonth(int year, int month)
{
    const QString name = brazilianLocale().standaloneMonthName(month, QLocale::LongFormat);
    monthCaption_->setText(QStringLiteral("%1 de %2").arg(capitalised(name)).arg(year));
    // The days are read with their month: "Dias de março de 2026".
    calendar_->setAccessibleName(monthCaption_->text());
    if (days_)
        days_->setAccessibleName(QStringLiteral("Dias de %1 de %2").arg(name).arg(year));
}

void DateCalendarPopup::pick(const QDate& date)
{
    close();
    emit datePicked(date);
}

} // namespace gul
