#pragma once

#include "rtl/AnsiString.h"

class QWidget;

// The host's checks of what a user types, and its way of reporting a fault to the user.

namespace Consiste {

// Shows the text as an error through the application's message presenter. With `abort`, then
// raises the silent abort (rtl::EAbort), which ends the operation under way: the event that
// started it ends quietly, a report run is cancelled. Without it, returns once shown.
void MensErro(const rtl::AnsiString& text, bool abort);

// True for the empty (or all-blank) text and for a date edit's text with no date typed in it: the
// mask's shape dd/mm/yyyy holding nothing but its literal "/" and the blanks ' ' and '_' that
// stand for untyped places.
bool EmptyString(const rtl::AnsiString& text);

// The limit check for a number being typed into an edit, called from the edit's OnKeyPress with
// the text before the key, the most digits allowed before and after the decimal separator, the
// key as a text of one character and the edit's selection. A key that would break a rule is
// dropped: this raises the silent abort, which the toolkit takes as "the key is not taken".
// Otherwise it returns and the key goes on to the edit.
//
// The number is written the pt-BR way. The rules, on the text the key would leave, the
// selection replaced by the key:
//   - a key below #32 passes unchecked: #0 (a key already refused), #8 backspace, #13, #27 and
//     the copy, paste and cut commands #3, #22 and #24 edit the text or type nothing;
//   - a key may be a digit or the decimal separator ',' and nothing else: '-', the thousands
//     separator '.', blanks and letters are dropped;
//   - at most one ',', and none at all when decDigits is 0;
//   - at most intDigits digits before the ',' (all digits when there is none), at most decDigits
//     after it; leading zeros count.
// The text may hold what the edit itself writes around the digits: a '-' in front (a negative
// value set by the program) and the '.' that groups thousands. Neither counts, and a key in
// front of the '-' is dropped. A selection reaching past the text stops at its end.
void MaxNumber(const rtl::AnsiString& text, int intDigits, int decDigits,
               const rtl::AnsiString& key, int selStart, int selLength);

// Gives every control directly inside the container that enabled state; the container itself
// keeps its own, and controls further down keep theirs (they follow their parent's anyway).
void SetChildEnabled(QWidget* container, bool enabled);

} // namespace Consiste
