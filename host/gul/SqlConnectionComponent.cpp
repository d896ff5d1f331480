/*
 * Names each component's connection by kind and hexadecimal address, distinct among live objects.
 */
#include "gul/SqlConnectionComponent.h"

namespace gul {

SqlConnectionComponent::SqlConnectionComponent(QObject* owner, const QString& kind)
    : QObject(owner),
      link_(QStringLiteral("gul.%1.%2").arg(kind).arg(reinterpret_cast<quintptr>(this), 0, 16))
{
}

} // namespace gul
