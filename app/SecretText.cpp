#include "SecretText.h"

#include <sodium.h>

SecretText::SecretText(const QString& text) : bytes_(text.toUtf8())
{
}

SecretText::~SecretText()
{
    // The array is not shared: detach() would copy it, and the copy would stay unwiped.
    if (!bytes_.isEmpty())
        sodium_memzero(bytes_.data(), static_cast<size_t>(bytes_.size()));
}
