#pragma once

#include <QMetaProperty>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace vcl {

// Reads the text a definition gives a property into a value of the property's type: integers
// (decimal, or hexadecimal after "$" or "0x"), True/False, decimal numbers and date-times
// (days, with "."), Windows-1252 texts, enumerations by key name or number, sets of flags
// ("[fsBold, fsItalic]", "fsBold|fsItalic", "" or "[]" for none), colours by name or number,
// and bitmaps as the base64 of their BMP bytes. An invalid QVariant with `problem` set when the
// text is no such value.
QVariant ParsePropertyValue(const QMetaProperty& property, const QString& text, QString& problem);

// True for a list setting (a list of texts), which a definition gives as items.
bool IsListProperty(const QMetaProperty& property);
QVariant ListPropertyValue(const QMetaProperty& property, const QStringList& items,
                           QString& problem);

} // namespace vcl
