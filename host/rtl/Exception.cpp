/*
 * Fixes each exception's text when it is built, with a UTF-8 copy for what() to point into.
 */
#include "rtl/Exception.h"

namespace rtl {

Exception::Exception(QString message)
    : message_(std::move(message)), utf8_(message_.toUtf8().toStdString())
{
}

EAbort::EAbort() : Exception(QStringLiteral("Operação cancelada"))
{
}

void Abort()
{
    throw EAbort();
}

} // namespace rtl
