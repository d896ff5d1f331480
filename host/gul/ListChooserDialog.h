#pragma once

#include "gul/ListLookup.h"
#include "gul/LookupFilterModel.h"
#include "gul/LookupRowsModel.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QTableView;

namespace gul {

// The application's list lookup: the rows of the data set under its fields' labels, each with a
// mark; the codes the list held come marked. Typing in the filter line keeps the rows whose code
// or name holds the text (plain text, accents and case aside); when none does, the lookup's
// not-registered text stands in their place. Marks outlive the filter: a row hidden by it stays
// chosen.
//
// With the keyboard alone: type to filter, Down or Up enters the list, the arrows move in it,
// Space marks or unmarks the current row, typing in the list goes on filtering, Enter is OK and
// Esc cancels. With a single choice, marking a row takes the mark from the others. A lookup of
// several codes has the list actions under the list (ListMarkActions): Alt+M marks the rows the
// filter shows, Alt+D unmarks them, Alt+I inverts them; Ctrl+A stays the filter's own.
//
// Every column but the last is as wide as its widest text, so a code always shows whole; the last
// (the name) takes the rest. The window is tall enough for its rows, up to 20, where the screen
// has room.
//
// Its parts are named for whoever drives it: "edtFiltro", "grdLista", "lblNaoCadastrado" (and
// those of ListMarkActions).
class ListChooserDialog : public QDialog {
    Q_OBJECT

public:
    explicit ListChooserDialog(const Pesqlista::Lookup& lookup, QWidget* parent = nullptr);

    // The codes marked, in the rows' order.
    QList<rtl::AnsiString> ChosenCodes() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    void fitColumnsAndRows();
    void keepColumnWidths();
    void fillRows(const Pesqlista::Lookup& lookup);
    void applyFilter(const QString& text);
    void keepCurrentRow(int sourceRow);
    void toggleCurrentRow();
    bool filterKey(QKeyEvent& key);
    bool gridKey(QKeyEvent& key);

    LookupRowsModel rows_;
    LookupFilterModel shown_{rows_};
    QLineEdit* filter_ = nullptr;
    QTableView* grid_ = nullptr;
    QLabel* notRegistered_ = nullptr;
    QList<int> widths_;
    bool singleChoice_ = false;
};

// Runs the dialog modally over the active window: the codes marked on OK, nothing on Cancel.
std::optional<QList<rtl::AnsiString>> ChooseInListDialog(const Pesqlista::Lookup& lookup);

} // namespace gul
