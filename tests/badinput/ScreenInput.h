#pragma once

#include "ScreenTestEnvironment.h"

#include "qr/ReportRequest.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

class QLineEdit;
class QWidget;

namespace gul {
class TBtnPesquisa;
}
namespace vcl {
class TRadioButton;
class TSpeedButton;
} // namespace vcl

// The ways a user puts text into the screen's edits and starts a run, shared by the bad-input
// tests: keys one by one, or the clipboard and Ctrl+V; a run button clicked, or the run the
// button starts prepared by hand to read the parameters the screen's hook wrote.
namespace screeninput {

enum class Entry { Typed, Pasted };

// Clicks into the edit at its left end, goes Home, then types or pastes the text there.
void enter(QLineEdit* edit, const QString& text, Entry entry);

// A left click on a radio button's round mark (the lookup button stands over its caption).
void clickRadio(vcl::TRadioButton* button);

// "Lista" for the group and these codes picked through its lookup button.
void pickCodes(vcl::TRadioButton* lista, gul::TBtnPesquisa* lookup, const QStringList& codes);

// Clicks a run button; a preview or a dialog the run opens is closed as soon as it shows.
void clickRunButton(vcl::TSpeedButton* button);

// The run as the base screen starts it: the parameters written, nothing when a check stopped it.
std::optional<qr::ReportRequest> prepare(Cli_ksv71400::TfrmRatDespesa& screen);

// The name of the widget holding the focus; empty when none does.
QString focusedName();

// The keys of the screen's message table, in its stored order: the base screen's four, then the
// screen's fourteen.
extern const QStringList kMessageKeys;
// The keys the loaded screen's msgPadrao holds, in order; a line without "|" shows whole.
QStringList messageKeys(const Cli_ksv71400::TfrmRatDespesa& screen);

} // namespace screeninput

Q_DECLARE_METATYPE(screeninput::Entry)
