#pragma once

#include "ScreenTestEnvironment.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

class QDialog;

// One life of the module as the host gives it and as a person uses its screen: PKG_KSV71400 and
// its packages loaded by name through the loader, IniProc, the filter filled through the screen's
// widgets (the due dates typed, companies 01 and 03 and cost centre 0200 marked with the keys in
// the lookup dialog, "Descontadas" picked in the status list), the report's checks run, the screen
// closed with its button, and the module unloaded again.
class ModuleCycle {
public:
    // The report parameters a cycle's run is given, each as text (dates dd/mm/yyyy).
    using Parameters = QMap<QString, QString>;

    // Runs one cycle. Empty on success; otherwise what went wrong, and the module is unloaded.
    QString run();
    const Parameters& parameters() const { return parameters_; }

    // What a finished cycle left behind, empty when nothing: loaded packages, the application,
    // any widget, the classes the packages registered.
    QStringList leftBehind() const;

private:
    QString openAndFill();
    QString fillFilter(Cli_ksv71400::TfrmRatDespesa& screen);
    QString runChecks(Cli_ksv71400::TfrmRatDespesa& screen);
    // Clicks the lookup button and, in the dialog it opens, presses the keys one by one.
    static QString pickInLookup(gul::TBtnPesquisa* button, const QList<Qt::Key>& keys);
    static void typeDate(gul::TDateEditPlus* edit, const QString& digits);
    void noteRegisteredClasses();

    ScreenTestEnvironment environment_;
    Parameters parameters_;
    // The classes the screen's definitions name that were registered while it was open.
    QSet<QByteArray> registeredClasses_;
};
