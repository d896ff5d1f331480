#include "gul/TdtmDBGeral.h"

#include "db/StatementCanceller.h"
#include "rtl/Exception.h"
#include "vcl/Components.h"

namespace gul {

namespace {

const QString kRootName = QStringLiteral("dtmDBGeral");
// How long closing the Firebird connection may wait for its server.
constexpr int kDisconnectBoundMs = 1000;

template <typename T> T* makeComponent(QObject* owner, const QString& name)
{
    auto* component = new T(owner);
    component->setObjectName(name);
    return component;
}

} // namespace

TdtmDBGeral::TdtmDBGeral(QObject* parent) : QObject(parent)
{
    if (vcl::FindGlobalRoot(kRootName))
        throw rtl::Exception(QStringLiteral("O módulo de dados dtmDBGeral já existe."));
    setObjectName(kRootName);
    adcGeral_ = makeComponent<TADOConnection>(this, QStringLiteral("adcGeral"));
    dtbGeral_ = makeComponent<TIBDatabase>(this, QStringLiteral("dtbGeral"));
    ibtGeral_ = makeComponent<TIBTransaction>(this, QStringLiteral("ibtGeral"));
    ibtGeral_->SetDefaultDatabase(dtbGeral_);
    vcl::RegisterGlobalRoot(this);
}

TdtmDBGeral::~TdtmDBGeral()
{
    vcl::UnregisterGlobalRoot(this);
    try {
        Disconnect();
    } catch (...) {
        // Leaving: a connection that fails to close is gone all the same.
    }
}

void TdtmDBGeral::Connect(const DatabaseSettings& settings, const QString& password)
{
    Disconnect();
    if (settings.dialect == SqlDialect::InterBase)
        dtbGeral_->Open(settings, password);
    else
        adcGeral_->Open(settings, password);
}

void TdtmDBGeral::Disconnect()
{
    // A server that does not answer (stopped, the network cut) would hold the host at the
    // rollback or the detach for ever; past the bound the connection is cut on this side. By
    // name: the close removes the connection, which no handle may then still hold.
    db::StatementCanceller::runBounded(dtbGeral_->ConnectionName(), kDisconnectBoundMs, [this] {
        if (ibtGeral_->InTransaction())
            ibtGeral_->Rollback();
        dtbGeral_->Close();
    });
    adcGeral_->Close();
}

} // namespace gul
