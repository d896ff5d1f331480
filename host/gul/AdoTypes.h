#pragma once

#include <QFlags>
#include <QObject>

// The cursor and execution settings of a query over ADO, as the platform names them, so a form
// definition can set them by name. Qt's drivers have no such knobs: a query keeps them as given.

namespace gul {
Q_NAMESPACE

enum TCursorLocation { clUseServer, clUseClient };
Q_ENUM_NS(TCursorLocation)

enum TCursorType { ctUnspecified, ctOpenForwardOnly, ctKeyset, ctDynamic, ctStatic };
Q_ENUM_NS(TCursorType)

enum TADOLockType { ltUnspecified, ltReadOnly, ltPessimistic, ltOptimistic, ltBatchOptimistic };
Q_ENUM_NS(TADOLockType)

enum TMarshalOption { moMarshalAll, moMarshalModifiedOnly };
Q_ENUM_NS(TMarshalOption)

enum TExecuteOption {
    eoAsyncExecute = 0x1,
    eoAsyncFetch = 0x2,
    eoAsyncFetchNonBlocking = 0x4,
    eoExecuteNoRecords = 0x8,
};
Q_DECLARE_FLAGS(TExecuteOptions, TExecuteOption)
Q_FLAG_NS(TExecuteOptions)

} // namespace gul

Q_DECLARE_OPERATORS_FOR_FLAGS(gul::TExecuteOptions)
