#pragma once

#include "vcl/ControlProperties.h"
#include "vcl/EditMask.h"

#include <QLineEdit>

namespace vcl {

// A one-line edit with an optional edit mask. Every character typed reaches OnKeyPress first
// (the character by reference; #0 drops it), and so does every character of a paste, one by one,
// so the key rules of a screen hold for pasted text too.
class TCustomMaskEdit : public QLineEdit {
    Q_OBJECT
    VCL_CONTROL
    VCL_WIN_CONTROL
    Q_PROPERTY(rtl::AnsiString Text READ Text WRITE SetText)
    Q_PROPERTY(rtl::AnsiString EditText READ EditText)
    Q_PROPERTY(rtl::AnsiString EditMask READ EditMask WRITE SetEditMask)
    Q_PROPERTY(int MaxLength READ MaxLength WRITE SetMaxLength)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(int SelStart READ SelStart WRITE SetSelStart)
    Q_PROPERTY(int SelLength READ SelLength WRITE SetSelLength)
    Q_PROPERTY(rtl::AnsiString SelText READ SelText WRITE SetSelText)
    Q_PROPERTY(vcl::TMethod OnChange READ OnChange WRITE SetOnChange)

public:
    explicit TCustomMaskEdit(QWidget* parent = nullptr);

    // With a mask: the positions as the mask's Text gives them (empty ones as spaces, literals
    // kept when the mask saves them), so an empty date edit reads "  /  /    ".
    rtl::AnsiString Text() const;
    // Setting the text by code runs OnChange when it changes; a failure there reaches the caller.
    void SetText(const rtl::AnsiString& text);
    // What the edit shows, empty positions as the mask's blank.
    rtl::AnsiString EditText() const;
    rtl::AnsiString EditMask() const { return mask_.source(); }
    void SetEditMask(const rtl::AnsiString& mask);
    bool IsMasked() const { return !mask_.isEmpty(); }
    // 0: no limit.
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int length);
    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool readOnly) { setReadOnly(readOnly); }
    // Kept for the definition: the edit keeps the height its definition gives it, which the
    // platform's definitions already fit to the font.
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize) { autoSize_ = autoSize; }
    // The start of the selection, or the caret's position when nothing is selected.
    int SelStart() const;
    void SetSelStart(int start);
    int SelLength() const;
    void SetSelLength(int length);
    rtl::AnsiString SelText() const;
    void SetSelText(const rtl::AnsiString& text);
    TMethod OnChange() const { return onChange_; }
    void SetOnChange(const TMethod& handler) { onChange_ = handler; }

    // Feeds the text to the edit character by character, each through OnKeyPress as if typed; a
    // silent abort drops only its own character. Other failures reach the caller. A text longer
    // than the edit's limit (32767 characters for a masked or unlimited edit) is cut to it first.
    void PasteText(const QString& text);
    void PasteFromClipboard();

protected:
    // Every character typed or pasted passes here first; by default it runs OnKeyPress. An edit
    // that filters keys itself overrides it (and calls it to run OnKeyPress); #0 drops the key.
    virtual void KeyPress(char& Key);

    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void editedByUser();

    ::vcl::EditMask mask_;
    int maxLength_ = 0;
    bool autoSize_ = true;
    TMethod onChange_;
};

} // namespace vcl
