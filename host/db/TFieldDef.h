#pragma once

#include "db/DbTypes.h"
#include "rtl/AnsiString.h"

namespace db {

// One column of an open data set's result, as the driver describes it.
struct TFieldDef {
    rtl::AnsiString Name;
    TFieldType DataType = ftUnknown;
    int Size = 0; // the declared length of a text column; 0 when the driver does not say
};

} // namespace db
