#pragma once

#include <QString>

namespace qr {

// A number the pt-BR way, grouped by "." ("25.001").
QString GroupedNumber(qint64 number);

// A count with its words in the number it takes: "1 página", "0 páginas", "25.001 páginas".
QString CountText(qint64 count, const QString& one, const QString& many);

} // namespace qr
