#pragma once

#include <QObject>

// The kinds of value of fields and parameters, and the directions of parameters, as the platform
// names them, so a form definition can set them by name.

namespace db {
Q_NAMESPACE

enum TFieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftFixedChar,
    ftWideString,
    ftLargeint,
};
Q_ENUM_NS(TFieldType)

enum TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };
Q_ENUM_NS(TParamType)

} // namespace db
