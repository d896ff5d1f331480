#pragma once

#include <QVariant>

namespace db {

// Whether Qt's SQL drivers bind `value` as NULL: a null variant, and a null text or blob, an
// invalid date, time or timestamp. The cursors of the host's own bind as those drivers do.
bool BindsAsNull(const QVariant& value);

} // namespace db
