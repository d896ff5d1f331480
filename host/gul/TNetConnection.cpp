/*
 * Only hands the owner to QObject; the settings start from their in-class defaults.
 */
#include "gul/TNetConnection.h"

namespace gul {

TNetConnection::TNetConnection(QObject* owner) : QObject(owner)
{
}

} // namespace gul
