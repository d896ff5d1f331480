#pragma once

#include "gul/TdtmDBGeral.h"

#include <QMainWindow>
#include <QString>

class QMdiArea;
class QWidget;

// The host as PKG_KSV71400 meets it in ksv-host, signed in without the dialog: an MDI frame with
// a menu and a status line shown, the shared data module on a SQLite file, operator ANA in branch
// 0001, the report directory, and the host package _frm loaded through the run-time loader. The
// module itself is loaded by loadModule, so that its loading is timed apart from IniProc.
class IniProcHost {
public:
    IniProcHost(const QString& databaseFile, const QString& reportDirectory);
    ~IniProcHost();
    IniProcHost(const IniProcHost&) = delete;
    IniProcHost& operator=(const IniProcHost&) = delete;

    // Each gives the milliseconds its work took.
    double loadModule();
    double callIniProc();
    // Runs the event loop until it has nothing left to do (the screen painted).
    double runUntilIdle();

    QMdiArea* mdiArea() const { return area_; }
    // The window the screen stands in (its MDI child window), once IniProc made it; else null.
    QWidget* screenWindow() const;
    // The screen's own area, the form, inside that window; else null.
    QWidget* screenForm() const;

private:
    QMainWindow frame_;
    QMdiArea* area_;
    gul::TdtmDBGeral dataModule_;
    bool moduleLoaded_ = false;
};
