#pragma once

#include "screen/Cli_ksv71400.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>

class QProgressDialog;

// The report screen driven as a person drives it, for the fault tests: the dates typed in, the
// company list chosen through its lookup button, a report run to a CSV or PDF file through the
// run button and the real file dialog. The lookup's choosing is left to a chooser that picks the
// given codes among the rows offered, so the tests see exactly what the database gave.
class ScreenDriver {
public:
    explicit ScreenDriver(Cli_ksv71400::TfrmRatDespesa& screen);

    // 01/01/2026 to 31/12/2026, typed into the two date edits.
    void typeDates();
    // The report of that title in the screen's list; false when the list holds none.
    bool chooseReport(const QString& title);
    // "Lista" for the companies, which enables their lookup button.
    void chooseCompanyList();

    struct Lookup {
        bool offered = false; // the list was offered: the database answered
        QStringList rows;     // the codes offered
        qint64 milliseconds = 0;
    };
    // Clicks the company lookup and picks `codes` among the rows offered.
    Lookup lookUpCompanies(const QStringList& codes);

    // Clicks btnCsv or btnPdf and names `path` in the file dialog; returns when the click is over
    // (the run done, failed or cancelled), after `milliseconds`; -1 at once when the file is there
    // already.
    qint64 exportTo(vcl::TSpeedButton* button, const QString& path);

    // The run's progress dialog while it is shown, else null.
    static QProgressDialog* runProgress();
    // The rows the progress dialog says were read ("1.000 registros lidos", "1 registro lido"), -1
    // when it says none.
    // It says 0 from the moment it shows, which may be before the run's query has even started.
    static qint64 rowsShown(const QProgressDialog& progress);
    // A lookup's progress while it waits for its rows ("Lendo a lista…"), else null.
    static QProgressDialog* lookupProgress();

    // The first field of every data line of a CSV export (its header line left out).
    static QStringList firstColumn(const QString& csvPath);

private:
    Cli_ksv71400::TfrmRatDespesa& screen_;
};
