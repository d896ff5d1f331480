#pragma once

#include "rtl/Exception.h"

namespace db {

// A failure of the data-access library: a missing parameter or field, a data set used while
// closed, or the database refusing a statement (the driver's own text is part of the message).
class EDatabaseError : public rtl::Exception {
public:
    using Exception::Exception;
};

} // namespace db
