#pragma once

#include "gul/DatabaseSettings.h"
#include "gul/SqlConnectionComponent.h"
#include "gul/SqlDialect.h"

#include <QString>

namespace gul {

// The host's general connection: SQLite, the embedded default, or an ODBC source (SQL Server,
// Oracle, PostgreSQL, another). It knows which of them it speaks, so the queries that run through
// it pick their text: the settings name it, and for an ODBC source they leave open (`odbc`) the
// server the driver reports decides (DialectOfServer).
class TADOConnection : public SqlConnectionComponent {
    Q_OBJECT

public:
    explicit TADOConnection(QObject* owner = nullptr);

    // Opens a connection of its own; the dialect of the settings must not be InterBase, which
    // goes through TIBDatabase. Raises db::EDatabaseError when the database cannot be opened.
    void Open(const DatabaseSettings& settings, const QString& password);
    // Runs through a Qt connection that someone else made and keeps, speaking that dialect (for
    // Generic, the one its server turns out to speak).
    void Attach(const QString& connectionName, SqlDialect dialect);

    SqlDialect Dialect() const { return dialect_; }

private:
    SqlDialect dialect_ = SqlDialect::Sqlite;
};

} // namespace gul
