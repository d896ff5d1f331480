#pragma once

#include <QString>

namespace qr {

// A group's shown text without the code before it ("0200 - Administrativo" is the centre 0200's):
// the name alone, or the whole text where it does not start with the code and " - ".
QString GroupNameOf(const QString& shown, const QString& code);

} // namespace qr
