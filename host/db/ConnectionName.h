#pragma once

#include <QString>

namespace db {

// The Qt connection a component set to `name` uses: that one, or Qt's default connection when
// the name is empty.
QString ConnectionNameOrDefault(const QString& name);

} // namespace db
