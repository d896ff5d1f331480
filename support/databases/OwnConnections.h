#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <utility>

namespace testsupport {

// The Qt connections a test server object adds, each under a name of its own
// ("<prefix>-<n>"); closed and removed when it goes, so let every QSqlQuery on them go first.
class OwnConnections {
public:
    explicit OwnConnections(QString prefix) : prefix_(std::move(prefix)) {}
    ~OwnConnections();
    OwnConnections(const OwnConnections&) = delete;
    OwnConnections& operator=(const OwnConnections&) = delete;

    // A new connection through that Qt driver, not yet opened.
    QSqlDatabase add(const QString& driver);

private:
    QString prefix_;
    QStringList names_;
};

} // namespace testsupport
