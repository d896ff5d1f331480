#pragma once

#include "rtl/Exception.h"

namespace qr {

// A report could not be read, run or written. The message is the Portuguese text the user reads.
class ReportError : public rtl::Exception {
public:
    explicit ReportError(QString message);
};

} // namespace qr
