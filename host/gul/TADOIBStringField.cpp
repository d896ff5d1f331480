/*
 * Fixes the column's field type as ftString and leaves the rest to TField.
 */
#include "gul/TADOIBStringField.h"

namespace gul {

TADOIBStringField::TADOIBStringField(QObject* owner) : db::TField(owner, db::ftString)
{
}

} // namespace gul
