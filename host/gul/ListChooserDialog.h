#pragma once

#include "gul/Pesqlista.h"

namespace gul {

// The application's chooser until the full lookup dialog takes its place: a modal list of the
// rows, each shown by its fields' values, the codes already in the list ticked.
std::optional<QList<rtl::AnsiString>> ChooseInListDialog(const Pesqlista::Lookup& lookup);

} // namespace gul
