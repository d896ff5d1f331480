#pragma once

#include "gul/TdtmDBGeral.h"
#include "rtl/AnsiString.h"

namespace Dbgeral {

// The application's shared data module while it lives; null before it is made and after it goes.
gul::TdtmDBGeral* dtmDBGeral();

// Sets `lista` to the code list of the companies the operator may see (OPERADOR_EMPRESA), in
// code order, each code between two "_" ("_01__02_"); the empty text when there is none. A code
// with a character the text cannot hold is left out rather than changed. Reads
// the connected database of dtmDBGeral; raises rtl::Exception when there is no data module and
// db::EDatabaseError when the database fails.
void ListaEmpresaOper(const rtl::AnsiString& operador, rtl::AnsiString& lista);

} // namespace Dbgeral
