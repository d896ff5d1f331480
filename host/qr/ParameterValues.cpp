/*
 * Keeps the bound values in one list searched from the front, so entries stay in the order in
 * which their names were first set.
 */
#include "qr/ParameterValues.h"

namespace qr {

void ParameterValues::set(const QString& name, const QVariant& value)
{
    for (Entry& entry : entries_) {
        if (entry.name.compare(name, Qt::CaseInsensitive) == 0) {
            // Only the value changes: the entry keeps its place and the spelling of its first set.
            entry.value = value;
            return;
        }
    }
    entries_.append({name, value});
}

bool ParameterValues::contains(const QString& name) const
{
    return find(name) != nullptr;
}

QVariant ParameterValues::value(const QString& name) const
{
    const Entry* entry = find(name);
    // A null QVariant may also be a stored null; contains() tells the two apart.
    return entry ? entry->value : QVariant();
}

const ParameterValues::Entry* ParameterValues::find(const QString& name) const
{
    for (const Entry& entry : entries_) {
        if (entry.name.compare(name, Qt::CaseInsensitive) == 0)
            return &entry;
    }
    return nullptr;
}

} // namespace qr
