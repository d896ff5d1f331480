/*
 * Puts each typed or pasted character through KeyPress before it can enter the text. The paste
 * shortcut, the middle click and the context menu's paste action are taken over from Qt and led to
 * PasteText, which feeds common_ one character at a time; common_ calls back into KeyPress.
 * OnChange runs from SetText for changes by code and from editedByUser for edits in the widget,
 * and from neither while the control is loading.
 */
#include "vcl/TCustomMaskEdit.h"

#include "rtl/Exception.h"
#include "vcl/Components.h"
#include "vcl/EventGuard.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>

#include <memory>

namespace vcl {

namespace {
// Also QLineEdit's own default maximum, so lifting a limit brings the edit back to its initial
// state.
constexpr int kUnlimitedLength = 32767;
// The object name Qt gives the paste action of its standard menu; the action's text is translated
// and cannot be matched.
const auto kPasteAction = QLatin1String("edit-paste");

ControlTraits editTraits()
{
    ControlTraits traits;
    traits.color = clWindow;
    traits.parentColor = false;
    return traits;
}

bool isControlCharacter(char c)
{
    // Without the cast, a signed char from 0x80 up is negative: 0xE9 would compare as -23 and be
    // dropped as a control character.
    return static_cast<unsigned char>(c) < 0x20;
}
} // namespace

TCustomMaskEdit::TCustomMaskEdit(QWidget* parent) : QLineEdit(parent), common_(this, editTraits())
{
    // A drop would put text in without a key: the platform's edits take none.
    setAcceptDrops(false);
    // setText does not emit textEdited, so a change made by SetText does not run OnChange a second
    // time.
    connect(this, &QLineEdit::textEdited, this, &TCustomMaskEdit::editedByUser);
    common_.SetKeyPressHandler([this](char& key) { KeyPress(key); });
}

void TCustomMaskEdit::KeyPress(char& Key)
{
    QObject* sender = this;
    Invoke(common_.OnKeyPress(), sender, Key);
}

rtl::AnsiString TCustomMaskEdit::Text() const
{
    if (mask_.isEmpty())
        return rtl::AnsiString::fromUnicode(text());
    return rtl::AnsiString::fromUnicode(mask_.textOf(displayText()));
}

void TCustomMaskEdit::SetText(const rtl::AnsiString& value)
{
    // Compared with what the edit holds afterwards, not with the value given: with MaxLength 3 and
    // "abc" in the edit, setting "abcdef" changes nothing and runs no OnChange.
    const rtl::AnsiString before = Text();
    setText(value.toUnicode());
    if (Text() != before && !IsLoading(this)) {
        QObject* sender = this;
        Invoke(onChange_, sender);
    }
}

rtl::AnsiString TCustomMaskEdit::EditText() const
{
    return rtl::AnsiString::fromUnicode(displayText());
}

void TCustomMaskEdit::SetEditMask(const rtl::AnsiString& mask)
{
    mask_ = ::vcl::EditMask(mask);
    // Must stay in step with mask_, through which Text reads the displayed characters.
    setInputMask(mask_.inputMask());
}

void TCustomMaskEdit::SetMaxLength(int length)
{
    maxLength_ = length;
    setMaxLength(length > 0 ? length : kUnlimitedLength);
}

int TCustomMaskEdit::SelStart() const
{
    return hasSelectedText() ? selectionStart() : cursorPosition();
}

void TCustomMaskEdit::SetSelStart(int start)
{
    // Moving the caret drops the selection, so SelStart has to be set before SelLength: 2, then 3,
    // selects positions 2 to 4.
    setCursorPosition(start);
}

int TCustomMaskEdit::SelLength() const
{
    return hasSelectedText() ? selectionLength() : 0;
}

void TCustomMaskEdit::SetSelLength(int length)
{
    setSelection(SelStart(), length);
}

rtl::AnsiString TCustomMaskEdit::SelText() const
{
    return rtl::AnsiString::fromUnicode(selectedText());
}

void TCustomMaskEdit::SetSelText(const rtl::AnsiString& value)
{
    // Replaces the selection, or inserts at the caret; KeyPress is not run for this text.
    insert(value.toUnicode());
}

void TCustomMaskEdit::PasteText(const QString& text)
{
    if (isReadOnly())
        return;
    // No edit holds more than its limit (a masked one no more than the longest of them): a
    // longer paste is cut there, as the platform's edits cut it, so a huge clipboard cannot hold
    // the window for seconds, key by key.
    const int limit = IsMasked() ? kUnlimitedLength : maxLength();
    const rtl::AnsiString characters = rtl::AnsiString::fromUnicode(text.left(limit));
    for (const char key : characters.bytes()) {
        // A line break or tab in the clipboard would otherwise arrive in KeyPress as the Enter or
        // Tab key.
        if (isControlCharacter(key))
            continue;
        try {
            common_.TypeCharacter(key);
        } catch (const rtl::EAbort&) {
            // the key rules refused this character; the next one is a key press of its own
        }
    }
}

void TCustomMaskEdit::PasteFromClipboard()
{
    PasteText(QGuiApplication::clipboard()->text());
}

void TCustomMaskEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Paste)) {
        // An exception must not unwind through Qt's event delivery, so handler failures are
        // stopped here.
        RunGuarded([this] { PasteFromClipboard(); });
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TCustomMaskEdit::mouseReleaseEvent(QMouseEvent* event)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (event->button() == Qt::MiddleButton && clipboard->supportsSelection() && !isReadOnly()) {
        const QString selection = clipboard->text(QClipboard::Selection);
        // Typing replaces selected text; without this the paste would overwrite the selection
        // instead of adding at the caret.
        deselect();
        RunGuarded([this, &selection] { PasteText(selection); });
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void TCustomMaskEdit::contextMenuEvent(QContextMenuEvent* event)
{
    const std::unique_ptr<QMenu> menu(createStandardContextMenu());
    for (QAction* action : menu->actions()) {
        if (action->objectName() != kPasteAction)
            continue;
        // Qt's own connection would insert the whole clipboard at once, past KeyPress and in
        // addition to the paste below.
        disconnect(action, &QAction::triggered, nullptr, nullptr);
        connect(action, &QAction::triggered, this,
                [this] { RunGuarded([this] { PasteFromClipboard(); }); });
    }
    menu->exec(event->globalPos());
}

void TCustomMaskEdit::editedByUser()
{
    if (IsLoading(this))
        return;
    RunGuarded([this] {
        QObject* sender = this;
        Invoke(onChange_, sender);
    });
}

} // namespace vcl
