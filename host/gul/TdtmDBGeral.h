#pragma once

#include "gul/DatabaseSettings.h"
#include "gul/TADOConnection.h"
#include "gul/TIBDatabase.h"
#include "gul/TIBTransaction.h"

#include <QObject>
#include <QString>

namespace gul {

// The shared data module: the root named "dtmDBGeral" that owns the host's connections, so every
// screen's queries name the same ones ("dtmDBGeral.adcGeral", "dtmDBGeral.dtbGeral",
// "dtmDBGeral.ibtGeral"). The application makes one before any screen and keeps it while screens
// live; while it lives it is a global root of the toolkit and Dbgeral::dtmDBGeral() gives it.
class TdtmDBGeral : public QObject {
    Q_OBJECT
    Q_PROPERTY(gul::TADOConnection* adcGeral READ adcGeral CONSTANT)
    Q_PROPERTY(gul::TIBDatabase* dtbGeral READ dtbGeral CONSTANT)
    Q_PROPERTY(gul::TIBTransaction* ibtGeral READ ibtGeral CONSTANT)

public:
    // Raises rtl::Exception when another data module is alive.
    explicit TdtmDBGeral(QObject* parent = nullptr);
    ~TdtmDBGeral() override;
    TdtmDBGeral(const TdtmDBGeral&) = delete;
    TdtmDBGeral& operator=(const TdtmDBGeral&) = delete;

    TADOConnection* adcGeral() const { return adcGeral_; }
    TIBDatabase* dtbGeral() const { return dtbGeral_; }
    TIBTransaction* ibtGeral() const { return ibtGeral_; }

    // Connects to the database of the settings: InterBase through dtbGeral, every other dialect
    // through adcGeral; the other one is closed. The password goes to the driver and stays in
    // its connection's memory only. Raises db::EDatabaseError when the database cannot be opened.
    void Connect(const DatabaseSettings& settings, const QString& password);
    // Closes both connections; a Firebird server that does not answer within 1 s has its
    // connection cut on this side, so leaving never waits for it longer.
    void Disconnect();

private:
    TADOConnection* adcGeral_;
    TIBDatabase* dtbGeral_;
    TIBTransaction* ibtGeral_;
};

} // namespace gul
