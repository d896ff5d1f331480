#pragma once

#include "db/OdbcCursor.h"
#include "db/SqlPlaceholders.h"
#include "db/SqliteCursor.h"
#include "db/TDataSet.h"
#include "db/TParams.h"
#include "rtl/AnsiString.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSqlError;

namespace db {

class AsideRead;

// A data set over a Qt SQL connection, named by its connection name (empty: the default one).
// The SQL is held as the lines a form definition gives; its `:NAME` placeholders are the
// parameters, and every parameter is bound as a value, never written into the text.
//
// By default Open reads every row into memory, so the records can be walked again (First) and
// counted: the form for the short lists a lookup offers. In forward-only mode the rows are read
// one at a time from the driver as Next moves and none is kept, for reports of any length; on a
// SQLite connection they are read through SQLite's own interface (SqliteCursor), through ODBC
// in blocks of bound rows (OdbcCursor), values alike.
class TSqlQuery : public TDataSet {
    Q_OBJECT
    Q_PROPERTY(rtl::AnsiStringList SQL READ SQL WRITE SetSQL)
    Q_PROPERTY(db::TParams Params READ Params WRITE SetParams)
    Q_PROPERTY(QString ConnectionName READ ConnectionName WRITE SetConnectionName)

public:
    explicit TSqlQuery(QObject* owner = nullptr);
    ~TSqlQuery() override;

    const rtl::AnsiStringList& SQL() const { return sql_; }
    // Closes the query and brings the parameters in step with the new text's placeholders.
    void SetSQL(const rtl::AnsiStringList& lines);
    // The lines joined by line breaks, as the driver receives them.
    QString SqlText() const;

    TParams& Params() { return params_; }
    const TParams& Params() const { return params_; }
    void SetParams(const TParams& params) { params_ = params; }
    TParam& ParamByName(const QString& name) { return params_.ParamByName(name); }
    TParam& ParamByName(const rtl::AnsiString& name) { return params_.ParamByName(name); }

    const QString& ConnectionName() const { return connectionName_; }
    void SetConnectionName(const QString& name);

    bool isForwardOnly() const { return forwardOnly_; }
    // Takes effect at the next Open.
    void setForwardOnly(bool forwardOnly) { forwardOnly_ = forwardOnly; }

    // How the query's thread waits for a read that runs aside: returns once `read` has ended or
    // after cancelling it. With one set, opening the query on its own thread to read every row
    // (not forward-only) reads them on a connection and a thread of their own (AsideRead)
    // while the wait runs; a read cancelled raises rtl::EAbort, one that failed the error it
    // met. An empty one reads on the query's own connection.
    using AsideWait = std::function<void(AsideRead& read)>;
    void SetAsideWait(AsideWait wait) { asideWait_ = std::move(wait); }
    bool HasAsideWait() const { return bool(asideWait_); }

    // A read that meets a locked database stops trying again once `stop` says so.
    void StopRetryingWhen(std::function<bool()> stop) { stopRetrying_ = std::move(stop); }
    // Closes the query, handing over the records its client cursor held.
    std::vector<QVariantList> TakeRecords();

protected:
    QList<TFieldDef> OpenCursor() override;
    void CloseCursor() override;
    bool FetchFirst(QVariantList& record) override;
    bool FetchNext(QVariantList& record) override;
    int CursorRecordCount() const override;

private:
    QList<TFieldDef> OpenCursorOnce();
    bool ReadsAside() const;
    QList<TFieldDef> OpenAside();
    QSqlDatabase OpenConnection() const;
    QSqlQuery Execute(const QSqlDatabase& connection) const;
    std::unique_ptr<SqliteCursor> ExecuteOnSqlite(const QSqlDatabase& connection) const;
    std::unique_ptr<OdbcCursor> ExecuteOnOdbc(const QSqlDatabase& connection) const;
    QVariantList BoundValues(const QList<SqlPlaceholder>& placeholders,
                             const QSqlDatabase& connection) const;
    QVariant BoundValue(const QString& name, const QSqlDatabase& connection) const;
    // Raises EDatabaseLocked for a locked database, EDatabaseError otherwise.
    [[noreturn]] void DriverError(const QString& doing, const QSqlError& error) const;
    // As DatabaseError, for a database another connection keeps locked.
    [[noreturn]] void LockedError(const QString& message) const;
    bool ReadStreamed(QVariantList& record);

    rtl::AnsiStringList sql_;
    TParams params_;
    QString connectionName_;
    bool forwardOnly_ = false;
    AsideWait asideWait_;
    std::function<bool()> stopRetrying_;

    std::vector<QVariantList> rows_; // the client cursor
    std::size_t row_ = 0;
    std::optional<QSqlQuery> stream_;            // the forward-only cursor
    std::unique_ptr<SqliteCursor> sqliteStream_; // the forward-only cursor on SQLite
    std::unique_ptr<OdbcCursor> odbcStream_;     // the forward-only cursor through ODBC
    bool streamStarted_ = false;
};

} // namespace db
