#include "gul/TdtmDBGeral.h"

#include "rtl/Exception.h"
#include "vcl/Components.h"

namespace gul {

namespace {

const QString kRootName = QStringLiteral("dtmDBGeral");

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
    if (ibtGeral_->InTransaction())
        ibtGeral_->Rollback();
    adcGeral_->Close();
    dtbGeral_->Close();
}

} // namespace gul
