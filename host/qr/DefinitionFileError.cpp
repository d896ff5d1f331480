/*
 * Passes the message to the base error and keeps the reason beside it.
 */
#include "qr/DefinitionFileError.h"

namespace qr {

DefinitionFileError::DefinitionFileError(Reason reason, QString message)
    : ReportError(std::move(message)), reason_(reason)
{
}

} // namespace qr
