#pragma once

#include "gul/TIBDatabase.h"

#include <QObject>
#include <QPointer>

namespace gul {

// A transaction on the Firebird database. While one is started, every statement on the
// database's connection runs in it; otherwise the driver starts and commits one per statement,
// which is all reading needs.
class TIBTransaction : public QObject {
    Q_OBJECT
    Q_PROPERTY(gul::TIBDatabase* DefaultDatabase READ DefaultDatabase WRITE SetDefaultDatabase)
    Q_PROPERTY(bool InTransaction READ InTransaction)

public:
    explicit TIBTransaction(QObject* owner = nullptr);
    ~TIBTransaction() override;

    TIBDatabase* DefaultDatabase() const { return database_; }
    void SetDefaultDatabase(TIBDatabase* database);

    // Each raises db::EDatabaseError with the driver's reason when the database refuses.
    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const { return inTransaction_; }

private:
    QSqlDatabase connectedDatabase() const;

    QPointer<TIBDatabase> database_;
    bool inTransaction_ = false;
};

} // namespace gul
