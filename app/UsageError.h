#pragma once

#include "rtl/Exception.h"

// A command line the host cannot run as given (options that do not go together, one missing):
// told on the standard error, and the host ends with 2.
class UsageError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};
