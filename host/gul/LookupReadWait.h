#pragma once

namespace db {
class AsideRead;
class TDataSet;
} // namespace db

namespace gul {

// How the window waits for the rows of a lookup read aside (db::AsideRead). A read that ends
// within kQuietMs is waited for as a read in place would be, with no event handled meanwhile, so
// what follows the click comes in the same order as ever. Past it the window's events go on (it
// paints, timers run) while the user's input is held; past kProgressAfterMs a progress dialog,
// "Lendo a lista…" with "Cancelar" (Esc too), tells of the wait and lets the user give it up.
// Returns once the read has ended, or at once when the user cancels it, the read then cancelled.
// Closing the dialog (the host does so as it ends) cancels as well.
//
// Its parts: "dlgLendoLista".
class LookupReadWait {
public:
    static constexpr int kQuietMs = 500;
    static constexpr int kProgressAfterMs = 1000;

    static void Wait(db::AsideRead& read);

    // Makes a lookup's data set, when it is a query, read its rows aside with this wait.
    static void ReadAside(db::TDataSet* dataSet);
};

} // namespace gul
