/*
 * Adapts QLabel so that an auto-sized label refits when its caption, wrapping or font changes.
 * These paths all end in fitText, which does nothing while the label is loading; the loaded event
 * then fits it to the final values.
 */
#include "vcl/TLabel.h"

#include "vcl/Components.h"

#include <QEvent>

namespace vcl {

namespace {
ControlTraits labelTraits()
{
    ControlTraits traits;
    traits.windowed = false;
    return traits;
}

Qt::Alignment qtAlignment(TAlignment alignment)
{
    switch (alignment) {
    case taRightJustify:
        return Qt::AlignRight | Qt::AlignTop;
    case taCenter:
        return Qt::AlignHCenter | Qt::AlignTop;
    case taLeftJustify:
        break;
    }
    return Qt::AlignLeft | Qt::AlignTop;
}
} // namespace

TLabel::TLabel(QWidget* parent) : QLabel(parent), common_(this, labelTraits())
{
    // QLabel would otherwise detect markup and render a caption such as "<b>x</b>" in bold.
    setTextFormat(Qt::PlainText);
    setAlignment(qtAlignment(alignment_));
}

rtl::AnsiString TLabel::Caption() const
{
    return rtl::AnsiString::fromUnicode(text());
}

void TLabel::SetCaption(const rtl::AnsiString& caption)
{
    setText(caption.toUnicode());
    fitText();
}

void TLabel::SetAutoSize(bool autoSize)
{
    autoSize_ = autoSize;
    fitText();
}

void TLabel::SetAlignment(TAlignment alignment)
{
    alignment_ = alignment;
    setAlignment(qtAlignment(alignment));
}

void TLabel::SetWordWrap(bool wrap)
{
    setWordWrap(wrap);
    fitText();
}

void TLabel::SetFocusControl(QWidget* control)
{
    focusControl_ = control;
    // The buddy takes the focus when the caption's & shortcut is pressed.
    setBuddy(control);
}

bool TLabel::event(QEvent* event)
{
    // The base class goes first, so that the size hint already reflects the new font.
    const bool handled = QLabel::event(event);
    if (event->type() == QEvent::FontChange)
        fitText();
    return handled;
}

void TLabel::customEvent(QEvent* event)
{
    if (event->type() == LoadedEventType())
        fitText();
    QLabel::customEvent(event);
}

void TLabel::fitText()
{
    if (!autoSize_ || IsLoading(this))
        return;
    // Wrapped text keeps its width and changes only in height; unwrapped text takes both from the
    // hint.
    if (wordWrap())
        resize(width(), heightForWidth(width()));
    else
        resize(sizeHint());
}

} // namespace vcl
