/*
 * Hands the user's text to rtl::Exception, so catching either type works.
 */
#include "qr/ReportError.h"

namespace qr {

ReportError::ReportError(QString message) : rtl::Exception(std::move(message))
{
}

} // namespace qr
