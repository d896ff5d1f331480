#pragma once

#include "ScreenTestEnvironment.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

// One life of the module as the host gives it and as a person uses its screen: PKG_KSV71400 and
// its packages loaded by name through the loader, IniProc, the filter filled through the screen's
// widgets (the due dates typed, companies 01 and 03 and cost centre 0200 marked with the keys in
// the lookup dialog, "Descontadas" picked in the status list), the report's checks run, the report
// exported to CSV through its button and the file dialog (its own connection and thread), or
// shown in the preview until its run ends and the preview closed, once or many times in a row,
// the screen closed with its button, or left open for the unload to free, and the module
// unloaded.
class ModuleCycle {
public:
    // The report parameters a cycle's run is given, each as text (dates dd/mm/yyyy).
    using Parameters = QMap<QString, QString>;
    enum class Ending { CloseTheScreen, UnloadWithTheScreenOpen };
    enum class Output { Csv, Preview };
    // What the screen does with its report: `count` outputs in a row; `after` is called with 0
    // once the filter is filled and checked, and with the output's number after each.
    struct Runs {
        Output output = Output::Csv;
        int count = 1;
        std::function<void(int number)> after;
    };

    // Runs one cycle. Empty on success; otherwise what went wrong, and the module is unloaded.
    QString run(Ending ending = Ending::CloseTheScreen);
    QString run(Ending ending, const Runs& runs);
    const Parameters& parameters() const { return parameters_; }
    // The bytes of the cycle's CSV export.
    const QByteArray& exported() const { return exported_; }

    // What a finished cycle left behind, empty when nothing: loaded packages, the application,
    // any widget, the classes the packages registered.
    QStringList leftBehind() const;

private:
    QString openAndUse(Ending ending, const Runs& runs);
    QString fillFilter(Cli_ksv71400::TfrmRatDespesa& screen);
    QString runChecks(Cli_ksv71400::TfrmRatDespesa& screen);
    // "CSV", a file name in the file dialog, "Salvar"; the run is over when the click returns.
    QString exportCsv(Cli_ksv71400::TfrmRatDespesa& screen);
    // "Visualizar"; the preview in front until its run has ended, then closed and freed.
    QString previewAndClose(Cli_ksv71400::TfrmRatDespesa& screen);
    // Clicks the lookup button and, in the dialog it opens, presses the keys one by one.
    static QString pickInLookup(gul::TBtnPesquisa* button, const QList<Qt::Key>& keys);
    static void typeDate(gul::TDateEditPlus* edit, const QString& digits);
    void noteRegisteredClasses();

    ScreenTestEnvironment environment_;
    QTemporaryDir exports_;
    Parameters parameters_;
    QByteArray exported_;
    // The classes the screen's definitions name that were registered while it was open.
    QSet<QByteArray> registeredClasses_;
};
