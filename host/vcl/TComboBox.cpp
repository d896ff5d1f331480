#include "vcl/TComboBox.h"

#include "vcl/Components.h"
#include "vcl/EventGuard.h"

#include <QLineEdit>

#include <memory>

namespace vcl {

namespace {
ControlTraits comboBoxTraits()
{
    ControlTraits traits;
    traits.color = clWindow;
    traits.parentColor = false;
    traits.clicksItself = true;
    return traits;
}
} // namespace

TComboBox::TComboBox(QWidget* parent) : QComboBox(parent), common_(this, comboBoxTraits())
{
    // A combo a definition makes gets the edit of its style once the definition has been read:
    // the definition usually names another style, and an edit made only to be dropped again
    // costs more than the rest of the combo.
    if (IsLoading(this))
        stylePending_ = true;
    else
        applyStyle();
    connect(this, &QComboBox::activated, this, &TComboBox::activatedByUser);
    connect(this, &QComboBox::currentIndexChanged, this, [this] { indexChanged_ = true; });
}

void TComboBox::SetStyle(TComboBoxStyle style)
{
    style_ = style;
    applyStyle();
}

void TComboBox::applyStyle()
{
    stylePending_ = false;
    const bool typed = style_ == csDropDown || style_ == csSimple;
    // Qt frees the edit a combo drops only later, and freeing it takes the focus from the combo
    // then, whenever that is; freed now, it takes nothing.
    std::unique_ptr<QLineEdit> dropped(typed ? nullptr : lineEdit());
    setEditable(typed);
    if (typed)
        connect(lineEdit(), &QLineEdit::textEdited, this, &TComboBox::editedByUser,
                Qt::UniqueConnection);
}

rtl::AnsiStringList TComboBox::Items() const
{
    rtl::AnsiStringList items;
    for (int i = 0; i < count(); ++i)
        items.append(rtl::AnsiString::fromUnicode(itemText(i)));
    return items;
}

void TComboBox::SetItems(const rtl::AnsiStringList& items)
{
    clear();
    for (const rtl::AnsiString& item : items)
        addItem(item.toUnicode());
    select(pendingIndex_);
    pendingIndex_ = -1;
}

void TComboBox::SetItemIndex(int index)
{
    if (IsLoading(this) && index >= count()) {
        pendingIndex_ = index;
        return;
    }
    select(index);
}

rtl::AnsiString TComboBox::Text() const
{
    return rtl::AnsiString::fromUnicode(currentText());
}

void TComboBox::SetText(const rtl::AnsiString& text)
{
    if (stylePending_)
        applyStyle();
    if (isEditable()) {
        setEditText(text.toUnicode());
        return;
    }
    const int index = findText(text.toUnicode(), Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (index >= 0)
        select(index);
}

void TComboBox::customEvent(QEvent* event)
{
    if (event->type() == LoadedEventType() && stylePending_)
        applyStyle();
    if (event->type() == LoadedEventType() && pendingIndex_ >= 0) {
        select(pendingIndex_);
        pendingIndex_ = -1;
    }
    QComboBox::customEvent(event);
}

void TComboBox::select(int index)
{
    setCurrentIndex(index >= 0 && index < count() ? index : -1);
    indexChanged_ = false;
}

void TComboBox::activatedByUser()
{
    if (!indexChanged_)
        return;
    indexChanged_ = false;
    RunGuarded([this] {
        common_.Click();
        QObject* sender = this;
        Invoke(onChange_, sender);
    });
}

void TComboBox::editedByUser()
{
    RunGuarded([this] {
        QObject* sender = this;
        Invoke(onChange_, sender);
    });
}

} // namespace vcl
