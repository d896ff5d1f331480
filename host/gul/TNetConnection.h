#pragma once

#include "rtl/AnsiString.h"

#include <QObject>

namespace gul {

// Names an object of the application server that a screen could reach. Nothing here connects to
// it: the settings are kept for whoever opens the link.
class TNetConnection : public QObject {
    Q_OBJECT
    Q_PROPERTY(rtl::AnsiString ServerName READ ServerName WRITE SetServerName)
    Q_PROPERTY(bool ThrowException READ ThrowException WRITE SetThrowException)

public:
    explicit TNetConnection(QObject* owner = nullptr);

    const rtl::AnsiString& ServerName() const { return serverName_; }
    void SetServerName(const rtl::AnsiString& name) { serverName_ = name; }
    bool ThrowException() const { return throwException_; }
    void SetThrowException(bool throwException) { throwException_ = throwException; }

private:
    rtl::AnsiString serverName_;
    bool throwException_ = true;
};

} // namespace gul
