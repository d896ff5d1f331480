#pragma once

#include <QByteArray>

#include <memory>

class QKeyEvent;

namespace vcl {

// The characters a key press types, as the platform hands them to OnKeyPress: Windows-1252
// bytes, Backspace as #8, Enter as #13, Esc as #27. Empty for a key that types nothing (arrows,
// Delete, Tab, combinations with Ctrl or Alt).
QByteArray TypedCharacters(const QKeyEvent& event);

// The key press that types the character.
std::unique_ptr<QKeyEvent> KeyPressFor(char key);

} // namespace vcl
