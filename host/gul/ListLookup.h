#pragma once

#include "rtl/AnsiString.h"

#include <QList>

#include <functional>
#include <optional>

namespace db {
class TDataSet;
} // namespace db

// What the host's list lookup (Pesqlista.h) asks of whoever picks the codes, the application's
// dialog (ListChooserDialog) or a test's or a batch run's chooser: the lookup to offer, and the
// codes picked.

namespace Pesqlista {

// What a chooser is asked to offer.
struct Lookup {
    db::TDataSet* dataSet = nullptr; // open, with at least one row
    rtl::AnsiString keyField;        // the field whose values are the codes
    rtl::AnsiString caption;         // the title's text before its "|"
    bool singleChoice = false;       // one code at most, rather than several
    QList<rtl::AnsiString> chosen;   // the codes the list held before, to show as picked
    rtl::AnsiString notRegistered;   // the title's text after its "|": a typed code found nowhere
};

// The codes picked, in the order the chooser gives them (none is a valid choice); nothing when
// the user cancels.
using Chooser = std::function<std::optional<QList<rtl::AnsiString>>(const Lookup& lookup)>;

} // namespace Pesqlista
