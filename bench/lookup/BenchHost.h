#pragma once

#include "gul/TdtmDBGeral.h"
#include "screen/Cli_ksv71400.h"

#include <QSqlDatabase>
#include <QString>

#include <memory>

// The host as the screen meets it, on a sample database file: PKG_KSV71400 loaded through the
// run-time loader from the package folder, the shared data module on the file, ANA signed in
// (she sees every company), the report definitions of reports/, and the messages kept rather
// than shown.
class BenchHost {
public:
    BenchHost() = default;
    ~BenchHost();
    BenchHost(const BenchHost&) = delete;
    BenchHost& operator=(const BenchHost&) = delete;

    // Empty on success, otherwise what went wrong.
    QString start(const QString& sqliteFile);
    // IniProc through the loader's entry, as the host calls it; the screen, active.
    Cli_ksv71400::TfrmRatDespesa* open();
    // The connection the data module reads.
    QSqlDatabase database() const;

private:
    void stop();

    QString connectionName_;
    std::unique_ptr<gul::TdtmDBGeral> dataModule_;
    bool loaded_ = false;
};
