#pragma once

#include <QString>

namespace rtl {

// The text as the host compares texts a person types with texts it shows (a lookup's filter, a
// find in a report's pages): without accents and in one case ("São João" as "sao joao").
QString FoldedForComparison(const QString& text);

} // namespace rtl
