/*
 * Reads the controls of a report screen into a compact JSON document and plays such a document
 * back into the screen as simulated input. Controls are matched by object name, so the names in a
 * kept document have to go on existing on the screen. When capturing, the periods are worked out
 * first, because the edits they cover are left out of the plain values. When applying, the order
 * is report, radio buttons, combos, edits and then lists, since a list is chosen only while its
 * button's Associate is checked. The helpers keep no state between calls.
 */
#include "ScreenFilter.h"

#include "db/TField.h"
#include "frm/Dadosgerrel.h"
#include "gul/DatePeriod.h"
#include "gul/DateRange.h"
#include "gul/Pesqlista.h"
#include "gul/TBtnPesquisa.h"
#include "gul/TDateEditPlus.h"
#include "gul/TNumberEdit.h"
#include "rtl/Exception.h"
#include "vcl/TComboBox.h"
#include "vcl/TCustomMaskEdit.h"
#include "vcl/TRadioButton.h"

#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <optional>

namespace {

// These keys are part of documents already saved. A renamed key would make the old documents lose
// that part without an error, as an absent key reads as empty.
const QString kReport = QStringLiteral("report");
const QString kValues = QStringLiteral("values");
const QString kLists = QStringLiteral("lists");
const QString kPeriods = QStringLiteral("periods");
const QString kFirst = QStringLiteral("first");
const QString kLast = QStringLiteral("last");
const QString kPreset = QStringLiteral("preset");
// Used both to read the date edits and to write the dates typed into them, so the two directions
// must share it.
const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

// The presets by the names documents keep them under, which never change with their captions.
struct PresetName {
    gul::DatePreset preset;
    const char* name;
};
constexpr PresetName kPresetNames[] = {
    {gul::DatePreset::Today, "hoje"},         {gul::DatePreset::ThisWeek, "esta-semana"},
    {gul::DatePreset::ThisMonth, "este-mes"}, {gul::DatePreset::LastMonth, "mes-passado"},
    {gul::DatePreset::ThisYear, "este-ano"},  {gul::DatePreset::LastYear, "ano-passado"},
};

// A preset without a row in the table gets an empty name, which typeEdits() refuses when the
// document is applied; a new preset therefore needs its row.
QString nameOfPreset(gul::DatePreset preset)
{
    for (const PresetName& entry : kPresetNames)
        if (entry.preset == preset)
            return QLatin1String(entry.name);
    return {};
}

// The match is exact, case included. With no match the caller decides: periodCaption() skips the
// period, typeEdits() raises.
std::optional<gul::DatePreset> presetNamed(const QString& name)
{
    for (const PresetName& entry : kPresetNames)
        if (name == QLatin1String(entry.name))
            return entry.preset;
    return std::nullopt;
}

QString captionOf(gul::DatePreset preset)
{
    // The "&" marks a keyboard shortcut in a caption and would show up in plain text.
    return gul::DatePresetCaption(preset).remove(u'&');
}

// JSON with every character past ASCII written as \uXXXX: the document fits a column of any
// character set. Past ASCII there are only string contents, where the escape is the same text.
QByteArray asciiJson(const QJsonObject& object)
{
    const QString text = QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    QByteArray ascii;
    ascii.reserve(text.size());
    for (const QChar character : text) {
        if (character.unicode() < 0x80) {
            ascii.append(static_cast<char>(character.unicode()));
            continue;
        }
        ascii.append("\\u");
        ascii.append(QByteArray::number(character.unicode(), 16).rightJustified(4, '0'));
    }
    return ascii;
}

QJsonObject parse(const QByteArray& document)
{
    QJsonParseError error;
    const QJsonDocument parsed = QJsonDocument::fromJson(document, &error);
    // Text that does not parse gives a null document, which is no object either, so one test
    // covers both broken text and JSON of another shape.
    if (!parsed.isObject())
        throw rtl::Exception(
            QStringLiteral("O filtro salvo está danificado e não pode ser aplicado (%1).")
                .arg(error.errorString()));
    return parsed.object();
}

// Empty for an edit that is blank, half filled or holds an impossible date such as 31/02/2024.
std::optional<QDate> typedDate(const gul::TDateEditPlus& edit)
{
    const QDate date = QDate::fromString(edit.Text().toUnicode(), kDateFormat);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

// A number as it is typed: digits and a decimal comma, no grouping or currency.
QString typedNumber(const gul::TNumberEdit& edit)
{
    // A blank edit is kept as blank text, apart from a typed zero, and is cleared again on
    // applying.
    if (edit.Text().toUnicode().trimmed().isEmpty())
        return {};
    // QString::number() writes a point whatever the locale: 1234.5 with two decimals gives
    // "1234.50", kept as "1234,50".
    return QString::number(edit.GetNumber(), 'f', edit.Decimals()).replace(u'.', u',');
}

// The periods the screen's date ranges make, seen from `today`, by the first edit's name.
QJsonArray periodsOf(const frm::TfrmDadosGerRel& screen, const QDate& today)
{
    QJsonArray periods;
    // Without a valid day no period can be recognised, and valuesOf() then keeps every date as its
    // text.
    if (!today.isValid())
        return periods;
    for (const gul::TDateEditPlus* edit : screen.findChildren<gul::TDateEditPlus*>()) {
        const std::optional<gul::DateRange> range = edit->Range();
        // A range is taken from its first edit alone, so a pair whose two edits both report it is
        // not listed twice.
        if (!range || range->first != edit)
            continue;
        const std::optional<QDate> first = typedDate(*range->first);
        const std::optional<QDate> last = typedDate(*range->last);
        if (!first || !last)
            continue;
        // Should two presets give the same dates, the first one in this order is kept; the break
        // leaves one entry per range.
        for (const gul::DatePreset preset : gul::AllDatePresets()) {
            if (gul::PeriodOf(preset, today) != gul::DatePeriod{*first, *last})
                continue;
            periods.append(QJsonObject{{kFirst, range->first->objectName()},
                                       {kLast, range->last->objectName()},
                                       {kPreset, nameOfPreset(preset)}});
            break;
        }
    }
    return periods;
}

QJsonObject valuesOf(const frm::TfrmDadosGerRel& screen, const QJsonArray& periods)
{
    // Edits covered by a period are skipped below, so the document does not hold fixed dates
    // beside the period that replaces them.
    QStringList inPeriods;
    for (const QJsonValue& period : periods)
        inPeriods << period[kFirst].toString() << period[kLast].toString();
    QJsonObject values;
    for (QWidget* widget : screen.findChildren<QWidget*>()) {
        const QString name = widget->objectName();
        // A nameless widget could not be found again, and the report's combo is kept by title
        // under its own key.
        if (name.isEmpty() || widget == screen.cbbReportNames || inPeriods.contains(name))
            continue;
        // The number edit is tested before the general edit so that typedNumber() writes its text.
        // Radio buttons are kept as booleans and the rest as strings, which is how clickRadios()
        // and typeEdits() tell them apart.
        if (const auto* number = qobject_cast<gul::TNumberEdit*>(widget))
            values[name] = typedNumber(*number);
        else if (const auto* edit = qobject_cast<vcl::TCustomMaskEdit*>(widget))
            values[name] = edit->Text().toUnicode();
        else if (const auto* radio = qobject_cast<vcl::TRadioButton*>(widget))
            values[name] = radio->Checked();
        else if (const auto* combo = qobject_cast<vcl::TComboBox*>(widget))
            values[name] = combo->currentText();
    }
    return values;
}

// A button with no Associate, or one that cannot be checked, counts as unchecked: its list is
// neither kept nor chosen.
bool associateChecked(const gul::TBtnPesquisa& button)
{
    const auto* associate = qobject_cast<const QAbstractButton*>(button.Associate());
    return associate && associate->isChecked();
}

QJsonObject listsOf(const frm::TfrmDadosGerRel& screen)
{
    QJsonObject lists;
    for (const gul::TBtnPesquisa* button : screen.findChildren<gul::TBtnPesquisa*>()) {
        if (button->objectName().isEmpty() || !associateChecked(*button))
            continue;
        QJsonArray codes;
        for (const rtl::AnsiString& code : button->ShownCodes())
            codes.append(code.toUnicode());
        // An empty list is kept too; applying it still clicks the button and answers the lookup
        // with no codes.
        lists[button->objectName()] = codes;
    }
    return lists;
}

// --- Input as the operator gives it -----------------------------------------------------------

// Where a person clicks a radio button: its mark (its middle may lie past the caption).
QPoint markOf(QAbstractButton& button)
{
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    return button.style()
        ->subElementRect(QStyle::SE_RadioButtonIndicator, &option, &button)
        .center();
}

// isEnabled() is false inside a disabled parent as well. The test matters because
// setCurrentIndex() in chooseItem() would change even a disabled combo.
bool takesInput(const QWidget& widget)
{
    return widget.isEnabled();
}

void chooseItem(vcl::TComboBox& combo, int index)
{
    // A negative index is what findText() gives for an item that is gone; the combo then stays as
    // it is. An item already current gets no events, so its handlers do not run again.
    if (index < 0 || combo.currentIndex() == index || !takesInput(combo))
        return;
    if (!combo.isEditable()) {
        QTest::keyClick(&combo, Qt::Key_Home);
        // For index 3 this is Home and up to three Downs. The count bounds the loop when a key
        // does not move the combo as expected.
        for (int i = 0; i < index && combo.currentIndex() != index; ++i)
            QTest::keyClick(&combo, Qt::Key_Down);
    }
    // Also reached by a combo that is not editable when the keys did not bring it to the item.
    if (combo.currentIndex() != index) {
        // An editable combo takes Home and Down in its text: the item is chosen as a pick from
        // its list is.
        combo.setCurrentIndex(index);
        // setCurrentIndex() does not emit activated, which Qt keeps for a choice by the user, so
        // handlers tied to that signal need it sent here.
        emit combo.activated(index);
    }
}

// Qt's key codes for letters and digits equal the upper-case character: "a" gives 0x41, Key_A. The
// character itself, in its own case, travels as the event's text.
Qt::Key keyOf(QChar character)
{
    const QChar upper = character.toUpper();
    return upper.unicode() < 0x20 ? Qt::Key_unknown : static_cast<Qt::Key>(upper.unicode());
}

// Focus to the edit (the one before it is left, so its exit runs), its text cleared, then the
// text typed character by character; into a masked edit only what the mask does not write
// itself (a date's digits, not its "/").
void typeInto(vcl::TCustomMaskEdit& edit, const QString& text)
{
    if (!takesInput(edit) || edit.ReadOnly())
        return;
    // A handler run by a key may destroy the edit, so the pointer is looked at before each
    // character.
    const QPointer<vcl::TCustomMaskEdit> target(&edit);
    edit.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&edit, Qt::Key_Home);
    QTest::keyClick(&edit, Qt::Key_End, Qt::ShiftModifier);
    QTest::keyClick(&edit, Qt::Key_Delete);
    // Typing has to begin at the first position, or a masked edit would be filled from wherever
    // the cursor stood.
    QTest::keyClick(&edit, Qt::Key_Home);
    for (const QChar character : text) {
        if (!target)
            return;
        // In a masked date 05/03/2024 is typed as 05032024. An edit without a mask gets every
        // character, signs included.
        if (edit.IsMasked() && !character.isLetterOrNumber())
            continue;
        QTest::sendKeyEvent(QTest::Click, target, keyOf(character), QString(character),
                            Qt::NoModifier);
    }
}

// Names a list in the message to the operator: the title of the group box around the Associate, or
// the button's object name when there is none.
QString captionOfGroup(const gul::TBtnPesquisa& button)
{
    const QWidget* associate = button.Associate();
    const auto* group =
        associate ? qobject_cast<const QGroupBox*>(associate->parentWidget()) : nullptr;
    return group ? group->title().remove(u'&') : button.objectName();
}

// Chooses the kept codes the lookup offers through the button's own click; the ones it no longer
// offers are told back.
QStringList chooseList(gul::TBtnPesquisa& button, const QJsonArray& kept)
{
    // The radio buttons were clicked earlier in apply(), so an Associate among them already has
    // its kept mark.
    if (!takesInput(button) || !associateChecked(button))
        return {};
    QStringList wanted;
    for (const QJsonValue& code : kept)
        wanted.append(code.toString());
    QStringList dropped;
    // Has to be in place before the click, since the lookup asks it for its answer while the click
    // runs. It fills `dropped` by reference, which is why the result is returned after the click.
    const Pesqlista::ScopedChooser chooser(
        [&](const Pesqlista::Lookup& lookup) -> std::optional<QList<rtl::AnsiString>> {
            QStringList offered;
            const db::TField* key = lookup.dataSet->FieldByName(lookup.keyField);
            for (lookup.dataSet->First(); !lookup.dataSet->Eof(); lookup.dataSet->Next())
                offered.append(key->Value().toString().trimmed());
            QList<rtl::AnsiString> picked;
            for (const QString& code : wanted) {
                // Both sides are trimmed, so a code padded with blanks by its column, "01 ", still
                // matches "01". Picked codes follow the kept order.
                if (offered.contains(code.trimmed()) && rtl::AnsiString::canHold(code))
                    picked.append(rtl::AnsiString::fromUnicode(code.trimmed()));
                else
                    dropped.append(code);
            }
            return picked;
        });
    QTest::mouseClick(&button, Qt::LeftButton);
    return dropped;
}

void chooseKeptReport(frm::TfrmDadosGerRel& screen, const QString& title, QStringList& untold)
{
    // A document captured with no report chosen has no title; the screen's report is then left
    // alone and nothing is told.
    if (!title.isEmpty() && !ScreenFilter::chooseReport(screen, title))
        untold.append(QStringLiteral("o relatório \"%1\", que não está mais na lista").arg(title));
}

void clickRadios(frm::TfrmDadosGerRel& screen, const QJsonObject& values)
{
    for (vcl::TRadioButton* radio : screen.findChildren<vcl::TRadioButton*>()) {
        // Just the marks kept as true are acted on; a name the document lacks reads as false. A
        // button already marked is not clicked, so its handler does not run again.
        if (values.value(radio->objectName()).toBool() && !radio->Checked() && takesInput(*radio))
            QTest::mouseClick(radio, Qt::LeftButton, Qt::NoModifier, markOf(*radio));
    }
}

void chooseCombos(frm::TfrmDadosGerRel& screen, const QJsonObject& values)
{
    for (vcl::TComboBox* combo : screen.findChildren<vcl::TComboBox*>()) {
        const QJsonValue value = values.value(combo->objectName());
        if (combo != screen.cbbReportNames && value.isString())
            chooseItem(*combo, combo->findText(value.toString()));
    }
}

void typeEdits(frm::TfrmDadosGerRel& screen, const QJsonObject& values, const QJsonArray& periods,
               const QDate& today)
{
    // Fixed texts and period dates are merged before typing, so each edit is filled once, in the
    // order the screen lists them.
    QHash<QString, QString> texts;
    for (auto value = values.begin(); value != values.end(); ++value)
        if (value->isString())
            texts.insert(value.key(), value->toString());
    for (const QJsonValue& period : periods) {
        const std::optional<gul::DatePreset> preset = presetNamed(period[kPreset].toString());
        if (!preset)
            throw rtl::Exception(
                QStringLiteral("O filtro salvo guarda um período que o sistema não conhece (%1).")
                    .arg(period[kPreset].toString()));
        // The dates are worked out anew from `today`: "mes-passado" kept in March and applied in
        // May types April's first and last day.
        const gul::DatePeriod dates = gul::PeriodOf(*preset, today);
        texts.insert(period[kFirst].toString(), dates.first.toString(kDateFormat));
        texts.insert(period[kLast].toString(), dates.last.toString(kDateFormat));
    }
    for (vcl::TCustomMaskEdit* edit : screen.findChildren<vcl::TCustomMaskEdit*>()) {
        const auto text = texts.constFind(edit->objectName());
        // An edit the document does not name keeps its text.
        if (text != texts.constEnd())
            typeInto(*edit, *text);
    }
}

QStringList chooseLists(frm::TfrmDadosGerRel& screen, const QJsonObject& lists)
{
    QStringList dropped;
    for (gul::TBtnPesquisa* button : screen.findChildren<gul::TBtnPesquisa*>()) {
        const QJsonValue kept = lists.value(button->objectName());
        if (!kept.isArray())
            continue;
        const QStringList codes = chooseList(*button, kept.toArray());
        // Lists with nothing dropped stay out of the message; the others give their caption and
        // codes, as in "Empresas 03, 07".
        if (!codes.isEmpty())
            dropped.append(QStringLiteral("%1 %2").arg(captionOfGroup(*button),
                                                       codes.join(QStringLiteral(", "))));
    }
    return dropped;
}

} // namespace

QString ScreenFilter::screenKey(const frm::TfrmDadosGerRel& screen)
{
    // metaObject() is virtual, so this is the class of the actual screen. Renaming that class
    // changes the key, and filters stored under the old one are no longer found.
    return QString::fromLatin1(screen.metaObject()->className());
}

QByteArray ScreenFilter::capture(const frm::TfrmDadosGerRel& screen, const QDate& today)
{
    const qr::ReportDefinition* report = screen.ChosenReport();
    // Needed before valuesOf(), which leaves out the edits these periods name.
    const QJsonArray periods = periodsOf(screen, today);
    QJsonObject document{{kValues, valuesOf(screen, periods)}, {kLists, listsOf(screen)}};
    if (report)
        document[kReport] = report->title;
    if (!periods.isEmpty())
        document[kPeriods] = periods;
    return asciiJson(document);
}

bool ScreenFilter::chooseReport(frm::TfrmDadosGerRel& screen, const QString& title)
{
    const QList<qr::ReportDefinition>& reports = screen.Reports().reports;
    for (int i = 0; i < reports.size(); ++i) {
        if (reports.at(i).title.compare(title, Qt::CaseInsensitive) == 0) {
            // The report's position in the list serves as the combo's index, so the combo must
            // hold the reports in the same order.
            chooseItem(*screen.cbbReportNames, i);
            // False as well when the combo did not take the item, for example because it is
            // disabled.
            return screen.cbbReportNames->currentIndex() == i;
        }
    }
    return false;
}

QString ScreenFilter::periodCaption(const QByteArray& document)
{
    // Unlike apply(), this raises nothing: a damaged document reads as an empty object and gives
    // an empty caption.
    const QJsonDocument parsed = QJsonDocument::fromJson(document);
    QStringList captions;
    for (const QJsonValue& period : parsed.object().value(kPeriods).toArray())
        if (const std::optional<gul::DatePreset> preset = presetNamed(period[kPreset].toString()))
            captions.append(captionOf(*preset));
    return captions.join(QStringLiteral(", "));
}

QString ScreenFilter::apply(frm::TfrmDadosGerRel& screen, const QByteArray& document,
                            const QDate& today, const QString& filterName)
{
    // Parsed before any control is touched, so a damaged document leaves the screen as it was.
    const QJsonObject filter = parse(document);
    const QJsonObject values = filter.value(kValues).toObject();
    QStringList untold;
    chooseKeptReport(screen, filter.value(kReport).toString(), untold);
    clickRadios(screen, values);
    chooseCombos(screen, values);
    typeEdits(screen, values, filter.value(kPeriods).toArray(), today);
    const QStringList dropped = chooseLists(screen, filter.value(kLists).toObject());
    // Moves the focus off the edit typed last, unless that is this very control, so its exit runs
    // as it did for the edits before it.
    if (QWidget* first = screen.ActiveControl(); first && first->isEnabled())
        first->setFocus(Qt::TabFocusReason);
    if (!dropped.isEmpty())
        untold.prepend(QStringLiteral("o que você não pode mais ver (%1)")
                           .arg(dropped.join(QStringLiteral("; "))));
    if (untold.isEmpty())
        return {};
    // Both arguments go in one arg() call, so a "%2" inside the filter's name is not taken for a
    // placeholder. Several parts read "sem ... e sem ...".
    return QStringLiteral("O filtro \"%1\" foi aplicado sem %2.")
        .arg(filterName, untold.join(QStringLiteral(" e sem ")));
}
