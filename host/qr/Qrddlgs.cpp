/*
 * Looks a report parameter up by name; a name of exactly 255 still passes the length check.
 */
#include "qr/Qrddlgs.h"

namespace Qrddlgs {

bool ExistParam(const db::TParams& params, const rtl::AnsiString& name)
{
    if (name.size() > kMaxParamNameLength)
        return false;
    return params.FindParam(name.toUnicode()) != nullptr;
}

} // namespace Qrddlgs
