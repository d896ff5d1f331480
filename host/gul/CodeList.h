#pragma once

#include "rtl/AnsiString.h"

#include <QList>

// The host's code lists: each code between two "_" ("_01__02_"), so a search for one code in the
// text (the INSTR and CHARINDEX of the lookup queries) never matches across two neighbours.

namespace gul {

// The empty text for no code.
rtl::AnsiString JoinCodes(const QList<rtl::AnsiString>& codes);

// The codes of a list in that form, in order; what stands outside a pair of "_" is passed over.
QList<rtl::AnsiString> SplitCodes(const rtl::AnsiString& list);

} // namespace gul
