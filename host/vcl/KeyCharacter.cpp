/*
 * Converts between Qt key presses and single-byte characters, in both directions. Backspace, Enter
 * and Esc are matched by key or by control code, and other characters go through the Windows-1252
 * conversion.
 */
#include "vcl/KeyCharacter.h"

#include "rtl/AnsiString.h"

#include <QKeyEvent>

namespace vcl {

namespace {
constexpr char kBackspace = 8;
constexpr char kEnter = 13;
constexpr char kEscape = 27;

bool isControlCharacter(char32_t codePoint)
{
    // Covers the codes below the space, Delete (0x7F) and the range 0x80 to 0x9F.
    return codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0);
}
} // namespace

QByteArray TypedCharacters(const QKeyEvent& event)
{
    // Tested ahead of the keys, so Ctrl+Enter types nothing either.
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return {};
    switch (event.key()) {
    case Qt::Key_Backspace:
        return QByteArray(1, kBackspace);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QByteArray(1, kEnter);
    case Qt::Key_Escape:
        return QByteArray(1, kEscape);
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return {};
    default:
        break;
    }
    // The event's text, unlike its key code, already reflects Shift and the keyboard layout.
    // toUcs4 joins surrogate pairs, so a character is converted whole.
    QByteArray typed;
    for (const char32_t codePoint : event.text().toUcs4()) {
        if (!isControlCharacter(codePoint))
            typed.append(rtl::toWindows1252(codePoint));
    }
    return typed;
}

std::unique_ptr<QKeyEvent> KeyPressFor(char key)
{
    switch (key) {
    case kBackspace:
        return std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier,
                                           QStringLiteral("\b"));
    case kEnter:
        return std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier,
                                           QStringLiteral("\r"));
    case kEscape:
        return std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier,
                                           QStringLiteral("\x1b"));
    default:
        break;
    }
    const QChar character(static_cast<char16_t>(rtl::fromWindows1252(key)));
    // Qt numbers letter keys by their capitals: 'a' gives the key code 0x41 with the text "a".
    return std::make_unique<QKeyEvent>(QEvent::KeyPress, character.toUpper().unicode(),
                                       Qt::NoModifier, QString(character));
}

} // namespace vcl
