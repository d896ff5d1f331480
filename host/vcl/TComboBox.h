#pragma once

#include "vcl/ControlProperties.h"

#include <QComboBox>

namespace vcl {

// A combo box. csDropDownList offers only its items; csDropDown and csSimple also take typed
// text. ItemIndex is -1 while no item is selected, as after its items are set. OnClick and then
// OnChange run when the user selects another item; setting ItemIndex by code runs neither.
class TComboBox : public QComboBox {
    Q_OBJECT
    VCL_CONTROL
    VCL_WIN_CONTROL
    Q_PROPERTY(vcl::TComboBoxStyle Style READ Style WRITE SetStyle)
    Q_PROPERTY(rtl::AnsiStringList Items READ Items WRITE SetItems)
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
    Q_PROPERTY(int ItemHeight READ ItemHeight WRITE SetItemHeight)
    Q_PROPERTY(int DropDownCount READ DropDownCount WRITE SetDropDownCount)
    Q_PROPERTY(rtl::AnsiString Text READ Text WRITE SetText)
    Q_PROPERTY(vcl::TMethod OnChange READ OnChange WRITE SetOnChange)

public:
    explicit TComboBox(QWidget* parent = nullptr);

    TComboBoxStyle Style() const { return style_; }
    void SetStyle(TComboBoxStyle style);
    rtl::AnsiStringList Items() const;
    // Replaces every item; no item is selected afterwards.
    void SetItems(const rtl::AnsiStringList& items);
    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int index);
    // Kept for the definition; the style sets the height of the items it draws.
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int height) { itemHeight_ = height; }
    int DropDownCount() const { return maxVisibleItems(); }
    void SetDropDownCount(int count) { setMaxVisibleItems(count); }
    rtl::AnsiString Text() const;
    void SetText(const rtl::AnsiString& text);
    TMethod OnChange() const { return onChange_; }
    void SetOnChange(const TMethod& handler) { onChange_ = handler; }

protected:
    void customEvent(QEvent* event) override;

private:
    // Makes or drops the edit as the style asks.
    void applyStyle();
    void select(int index);
    void activatedByUser();
    void editedByUser();

    TComboBoxStyle style_ = csDropDown;
    // Made while its form was being read: the edit of its style waits for the end of the reading.
    bool stylePending_ = false;
    int itemHeight_ = 13;
    // An index a definition gave before the items it points to.
    int pendingIndex_ = -1;
    // The selection changed since the user last chose: choosing the same item again is no change.
    bool indexChanged_ = false;
    TMethod onChange_;
};

} // namespace vcl
