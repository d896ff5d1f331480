#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

namespace frm {
class TfrmDadosGerRel;
}

// A report screen's filter as a document to keep (JSON, in ASCII): the chosen report, the text
// of each date, number and other edit, each radio button's mark, each other combo's item and the
// codes of each lookup button's list while its Associate is checked, all by component name. Two
// due dates that make one of the calendar's periods seen from the day they are kept ("Mês
// passado") keep the period, not the dates.
//
// Applying a document goes the way the operator's own input does: items are chosen and text is
// typed with key events, radio buttons are clicked, and each list is chosen by clicking its lookup
// button, whose lookup runs as always and is answered with the kept codes. A control the screen
// has disabled (a restricted operator's branch) is left as it is; a kept code the lookup no
// longer offers (a company taken from the operator) is left out and told. The screen's handlers
// and checks run as they do for typed input.
class ScreenFilter {
public:
    // The name the store keeps the screen's filters under: its class.
    static QString screenKey(const frm::TfrmDadosGerRel& screen);

    // The filter the screen holds now; periods are looked for as seen from `today` when it is
    // valid, and not at all when it is not.
    static QByteArray capture(const frm::TfrmDadosGerRel& screen, const QDate& today);

    // Chooses the report of that title (in any case) as the operator does; false when the screen
    // lists none.
    static bool chooseReport(frm::TfrmDadosGerRel& screen, const QString& title);

    // The calendar period the document keeps ("Mês passado"); empty when its dates are fixed.
    static QString periodCaption(const QByteArray& document);

    // Applies the document, its period seen from `today`. The text for the operator of what
    // could not be applied, naming `filterName`; empty when everything was. Raises
    // rtl::Exception for a document that is no filter.
    static QString apply(frm::TfrmDadosGerRel& screen, const QByteArray& document,
                         const QDate& today, const QString& filterName);
};
