#pragma once

#include "gul/ListLookup.h"
#include "rtl/AnsiString.h"

// The host's list lookup: offers the rows of a data source and writes the codes the user picks
// into a code list. The picking itself is done by a chooser (ListLookup.h): the application's
// dialog, or whatever a test or a batch run puts in its place.

namespace db {
class TDataSource;
} // namespace db

namespace Pesqlista {

// The chooser in place: the application's dialog unless another was put there.
Chooser CurrentChooser();

// Puts the chooser in place and gives back the one it replaces. An empty one brings back the
// application's dialog.
Chooser SetChooser(Chooser chooser);

// A chooser in place for the lifetime of this object, the one before it afterwards.
class ScopedChooser {
public:
    explicit ScopedChooser(Chooser chooser);
    ~ScopedChooser();
    ScopedChooser(const ScopedChooser&) = delete;
    ScopedChooser& operator=(const ScopedChooser&) = delete;

private:
    Chooser previous_;
};

// Offers the rows of the source's data set, opening it when it is closed, and on a choice sets
// `list` to the codes picked, each between two "_" ("_01__03_"; empty when none was picked).
// `title` is the caption, "|" and the text the chooser shows for a typed code that no row has (a
// title without "|" is all caption). A data set with no row offers nothing: the EmptyError of the
// lookup button that names this source (one of the source's owner's) goes through
// Consiste::MensErro and ends the operation, or the title's second text when no button tells.
// `singleChoice` lets one code be picked at most. True when the user chose; false when they
// cancelled, and `list` is then unchanged. Raises rtl::Exception for a source without a data set,
// db::EDatabaseError for a key field the data set does not have. The picking is `chooser`'s, the
// one in place unless another is given.
bool PesquisaLista(db::TDataSource* source, const rtl::AnsiString& keyField,
                   const rtl::AnsiString& title, bool singleChoice, rtl::AnsiString& list,
                   const Chooser& chooser = CurrentChooser());

} // namespace Pesqlista
