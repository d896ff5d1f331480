/*
 * Runs a query with named placeholders over a Qt SQL connection and feeds its rows to the data set
 * base class through OpenCursor, FetchFirst and FetchNext. Opening either fills `rows_`, from this
 * thread or from an aside read, or leaves one of three stream cursors set for forward-only
 * reading. The fetch methods go by which cursor is set, and CloseCursor resets them all. Failures
 * become exceptions with Portuguese messages; a locked database gets its own type, which the retry
 * loop in OpenCursor catches.
 */
#include "db/TSqlQuery.h"

#include "db/AsideRead.h"
#include "db/ConnectionName.h"
#include "db/DatabaseLock.h"
#include "db/EServerSilent.h"
#include "db/SessionSlot.h"
#include "db/SqlPlaceholders.h"
#include "rtl/Exception.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QThread>

namespace db {

namespace {

// Goes by the Qt type the driver reports for the column, not by the database's own type name; a
// type outside the cases comes out as ftUnknown.
TFieldType fieldTypeOf(const QMetaType& type)
{
    switch (type.id()) {
    case QMetaType::QString:
        return ftString;
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
        return ftInteger;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return ftLargeint;
    case QMetaType::Double:
    case QMetaType::Float:
        return ftFloat;
    case QMetaType::Bool:
        return ftBoolean;
    case QMetaType::QDate:
        return ftDate;
    case QMetaType::QTime:
        return ftTime;
    case QMetaType::QDateTime:
        return ftDateTime;
    case QMetaType::QByteArray:
        return ftBlob;
    default:
        return ftUnknown;
    }
}

QList<TFieldDef> fieldDefsOf(const QSqlRecord& record)
{
    // Works from the record's description alone, so a result without rows still gets its columns.
    // Qt gives a negative length when the driver does not know it; that and 0 both become 0, the
    // "not said" value of TFieldDef.
    QList<TFieldDef> defs;
    defs.reserve(record.count());
    for (int column = 0; column < record.count(); ++column) {
        const QSqlField field = record.field(column);
        defs.append({rtl::AnsiString::fromUnicode(field.name()), fieldTypeOf(field.metaType()),
                     field.length() > 0 ? field.length() : 0});
    }
    return defs;
}

QVariantList recordOf(const QSqlQuery& query, int columns)
{
    QVariantList record;
    record.reserve(columns);
    for (int column = 0; column < columns; ++column)
        record.append(query.value(column));
    return record;
}

// SQLite has no date type: date-times are kept as ISO text without a zone, the form its driver
// writes for a local time, so that they compare as text and SQLite's date functions read them.
QVariant sqliteValue(const QVariant& value)
{
    // Nulls pass through unchanged and still bind as NULL; a QDate or QTime from an ftDate or
    // ftTime parameter passes too, since only a full QDateTime is rewritten.
    if (value.metaType() != QMetaType::fromType<QDateTime>() || value.isNull())
        return value;
    const QDateTime dateTime = value.toDateTime();
    // 5 March 2024, 14:07:09 and 250 ms becomes `2024-03-05T14:07:09.250`. The fixed width and the
    // three millisecond digits are what make text order equal time order.
    return dateTime.date().toString(Qt::ISODate) + u'T' +
           dateTime.time().toString(QStringLiteral("HH:mm:ss.zzz"));
}

// Whether the failure is a database that another connection keeps locked past SQLite's wait.
bool isLocked(const QSqlError& error, const QString& driverName)
{
    // The native code is text and may be empty or not a number; toInt then returns 0, so `numeric`
    // keeps that 0 from being taken for a real code.
    bool numeric = false;
    const int code = error.nativeErrorCode().toInt(&numeric);
    return driverName == QLatin1String("QSQLITE") && numeric && IsSqliteLockCode(code);
}

// Firebird's SQL code for a connection that is gone: the server stopped or restarted, the
// network cut, the connection closed on this side.
bool isConnectionLost(const QSqlError& error, const QString& driverName)
{
    return driverName == QLatin1String("QIBASE") && error.nativeErrorCode() == u"-902";
}

// What the user can act on, in Portuguese; any other failure keeps the driver's own words. A
// known one keeps them after the sentence, as the detail a technician asks for.
QString reasonOf(const QSqlError& error, const QString& driverName)
{
    if (isLocked(error, driverName))
        return DatabaseLockedReason();
    if (isConnectionLost(error, driverName))
        return QStringLiteral("a conexão com o servidor do banco de dados foi perdida (o servidor "
                              "parou ou a rede caiu). Detalhe: %1")
            .arg(error.text().trimmed());
    return error.text();
}

QString reasonOf(const SqliteCursor& cursor)
{
    return IsSqliteLockCode(cursor.errorCode()) ? DatabaseLockedReason() : cursor.errorText();
}

} // namespace

TSqlQuery::TSqlQuery(QObject* owner) : TDataSet(owner)
{
}

TSqlQuery::~TSqlQuery()
{
    // Called here because a virtual call made from the base destructor would no longer reach this
    // class's override.
    CloseCursor();
}

void TSqlQuery::SetSQL(const rtl::AnsiStringList& lines)
{
    // The old cursor belongs to the old text, so it goes first. `sql_` must be replaced before
    // ParseSQL, because SqlText reads it; parameters whose names survive in the new text keep
    // their values.
    Close();
    sql_ = lines;
    params_.ParseSQL(SqlText());
}

QString TSqlQuery::SqlText() const
{
    QStringList lines;
    lines.reserve(sql_.size());
    for (const rtl::AnsiString& line : sql_)
        lines.append(line.toUnicode());
    return lines.join(u'\n');
}

void TSqlQuery::SetConnectionName(const QString& name)
{
    // An open cursor reads from the old connection, so it is closed before the name changes.
    Close();
    connectionName_ = name;
}

// A read that meets a lock is tried again for a while: a writer's lock is held for the moment of
// its commit, and SQLite's own wait can miss each moment it is free when writers follow closely.
QList<TFieldDef> TSqlQuery::OpenCursor()
{
    if (ReadsAside())
        return OpenAside(); // which tries again on its own
    // Covers opening only: a lock met later, while a stream is being fetched, is raised to the
    // caller without another try. The limit is looked at between tries and does not cut short one
    // that is running.
    const QDeadlineTimer deadline(kLockedReadRetryMs);
    for (;;) {
        try {
            return OpenCursorOnce();
        } catch (const EDatabaseLocked&) {
            CloseCursor();
            // Gives up when the time left is shorter than a pause: were the pause 100 ms, 60 ms
            // left would end it. The bare `throw` passes on the same EDatabaseLocked; other errors
            // are not caught here and leave at the first try.
            if (deadline.remainingTime() < kLockedReadPauseMs || (stopRetrying_ && stopRetrying_()))
                throw;
        }
        QThread::msleep(kLockedReadPauseMs);
    }
}

bool TSqlQuery::ReadsAside() const
{
    // The thread test comes before the connection lookup because Qt lets a connection be used only
    // from its own thread. The lookup passes false so that asking does not open the connection.
    return asideWait_ && !forwardOnly_ && QThread::currentThread() == thread() &&
           AsideRead::CanReadAside(
               QSqlDatabase::database(ConnectionNameOrDefault(connectionName_), false));
}

QList<TFieldDef> TSqlQuery::OpenAside()
{
    const QString model = ConnectionNameOrDefault(connectionName_);
    // The text, values and name are captured by copy, so the read does not touch this query's
    // members while it runs apart from it. The inner query has no aside wait set, so its Open
    // reads directly instead of starting another aside read.
    const std::shared_ptr<AsideRead> read = AsideRead::Start(
        model,
        [sql = sql_, params = params_, name = objectName()](const QString& connection,
                                                            const std::function<bool()>& stopped) {
            // The same statement and values on the read's own connection, named as
            // this query is in its messages.
            TSqlQuery query;
            query.setObjectName(name);
            query.SetConnectionName(connection);
            // SetSQL has to come before AssignValues: it creates the parameters, and AssignValues
            // fills only those already in the list.
            query.SetSQL(sql);
            query.Params().AssignValues(params);
            // Carries a cancellation into the inner query's retry loop, which would otherwise go
            // on until its deadline.
            query.StopRetryingWhen(stopped);
            query.Open();
            // The field definitions are taken while the query is open, since TakeRecords closes
            // it.
            AsideRead::Rows rows{query.FieldDefs(), {}};
            rows.rows = query.TakeRecords();
            return rows;
        },
        SessionSlot::FreeConnectionWaitOf(QSqlDatabase::database(model, false)));
    asideWait_(*read);
    switch (read->outcome()) {
    case AsideRead::Outcome::Read:
        // From here on the rows are an ordinary client cursor, walked and counted as if read on
        // this thread.
        rows_ = read->TakeRows();
        row_ = 0;
        return read->FieldDefs();
    case AsideRead::Outcome::Failed:
        // Raises the failure again on this thread by kind. The locked case throws directly instead
        // of through LockedError, which would put the object name in front of a message the inner
        // query has already prefixed.
        if (read->Locked())
            throw EDatabaseLocked(read->ErrorMessage());
        if (read->Unanswered())
            throw EServerSilent(read->ErrorMessage());
        throw EDatabaseError(read->ErrorMessage());
    case AsideRead::Outcome::Running:
    case AsideRead::Outcome::Cancelled:
        break;
    }
    // Reached when the wait came back without a finished read; one still running is cancelled
    // before the EAbort ends the opening.
    read->Cancel();
    throw rtl::EAbort();
}

std::vector<QVariantList> TSqlQuery::TakeRecords()
{
    // Moved out before Close, which empties `rows_` through CloseCursor. In forward-only mode
    // there are no kept rows and the result is empty.
    std::vector<QVariantList> records = std::move(rows_);
    Close();
    return records;
}

QList<TFieldDef> TSqlQuery::OpenCursorOnce()
{
    const QSqlDatabase connection = OpenConnection();
    if (forwardOnly_) {
        if (SqliteCursor::handleOf(connection)) {
            // The member is set only once the statement has run, so a failed execution leaves no
            // half-made stream behind.
            sqliteStream_ = ExecuteOnSqlite(connection);
            streamStarted_ = false;
            return fieldDefsOf(sqliteStream_->record());
        }
        if (OdbcCursor::handleOf(connection)) {
            odbcStream_ = ExecuteOnOdbc(connection);
            streamStarted_ = false;
            return fieldDefsOf(odbcStream_->record());
        }
    }
    // Serves the client cursor on every driver, and forward-only reading where neither native
    // handle is available.
    QSqlQuery query = Execute(connection);
    const QList<TFieldDef> defs = fieldDefsOf(query.record());
    if (forwardOnly_) {
        stream_.emplace(std::move(query));
        streamStarted_ = false;
        return defs;
    }
    while (query.next())
        rows_.push_back(recordOf(query, static_cast<int>(defs.size())));
    // next() returns false both at the end and on a failure, and only lastError tells them apart.
    // The rows read so far are dropped so that a partial result is not shown; a lock raised here
    // goes back to OpenCursor for another try.
    if (query.lastError().isValid()) {
        rows_.clear();
        DriverError(QStringLiteral("ler o resultado da consulta"), query.lastError());
    }
    row_ = 0;
    return defs;
}

void TSqlQuery::CloseCursor()
{
    rows_.clear();
    row_ = 0;
    stream_.reset();
    sqliteStream_.reset();
    odbcStream_.reset();
    streamStarted_ = false;
}

bool TSqlQuery::FetchFirst(QVariantList& record)
{
    // Asks which cursor is open rather than `forwardOnly_`, which may have been changed since the
    // opening.
    if (stream_ || sqliteStream_ || odbcStream_) {
        // A stream cannot go back: the first call reads its first row, and a second one raises,
        // even if no row was fetched in between.
        if (streamStarted_)
            DatabaseError(
                QStringLiteral("Operação não permitida em um conjunto de dados unidirecional"));
        streamStarted_ = true;
        return ReadStreamed(record);
    }
    row_ = 0;
    if (rows_.empty())
        return false;
    record = rows_.front();
    return true;
}

bool TSqlQuery::FetchNext(QVariantList& record)
{
    if (stream_ || sqliteStream_ || odbcStream_)
        return ReadStreamed(record);
    // Written as an addition so that an empty list, where size() - 1 would wrap around, also ends
    // here. With 3 rows and `row_` at 2, 3 >= 3 returns false and `row_` stays on the last row.
    if (row_ + 1 >= rows_.size())
        return false;
    record = rows_[++row_];
    return true;
}

int TSqlQuery::CursorRecordCount() const
{
    // -1 stands for unknown: a stream's length is not known before its end.
    return stream_ || sqliteStream_ || odbcStream_ ? -1 : static_cast<int>(rows_.size());
}

bool TSqlQuery::ReadStreamed(QVariantList& record)
{
    if (sqliteStream_) {
        if (sqliteStream_->next(record))
            return true;
        // A false from next() means the end or a failure, so failed() decides between a quiet
        // false and an exception.
        if (sqliteStream_->failed())
            DatabaseError(QStringLiteral("Não foi possível ler o resultado da consulta: %1")
                              .arg(reasonOf(*sqliteStream_)));
        return false;
    }
    if (odbcStream_) {
        if (odbcStream_->next(record))
            return true;
        if (odbcStream_->failed())
            DriverError(QStringLiteral("ler o resultado da consulta"), odbcStream_->error());
        return false;
    }
    if (stream_->next()) {
        // The column count from the opening: asking the driver for the record on every row costs
        // Qt's InterBase driver a look into the system tables each time. The values go into the
        // record in place, which keeps its storage from row to row.
        const int columns = static_cast<int>(FieldDefs().size());
        record.resize(columns);
        for (int column = 0; column < columns; ++column)
            record[column] = stream_->value(column);
        return true;
    }
    if (stream_->lastError().isValid())
        DriverError(QStringLiteral("ler o resultado da consulta"), stream_->lastError());
    return false;
}

QSqlDatabase TSqlQuery::OpenConnection() const
{
    const QString name = ConnectionNameOrDefault(connectionName_);
    // Fetched without opening, so that Reclaim can act on the connection before the open below is
    // tried.
    QSqlDatabase connection = QSqlDatabase::database(name, false);
    if (!connection.isValid())
        DatabaseError(QStringLiteral("A conexão com o banco de dados '%1' não existe").arg(name));
    // A session's connection that a report run took the place of opens again at its next use.
    if (const QString failure = SessionSlot::Reclaim(connection); !failure.isEmpty())
        throw EDatabaseError(failure);
    if (!connection.isOpen() && !connection.open())
        DriverError(QStringLiteral("abrir a conexão com o banco de dados '%1'").arg(name),
                    connection.lastError());
    return connection;
}

QSqlQuery TSqlQuery::Execute(const QSqlDatabase& connection) const
{
    const QString sql = SqlText();
    const QList<SqlPlaceholder> placeholders = FindPlaceholders(sql);
    QSqlQuery query(connection);
    // Set before prepare, as Qt requires. It spares Qt a cache of its own, since the rows are read
    // once, in order, even when they are then kept in `rows_`.
    query.setForwardOnly(true);
    if (!query.prepare(ToPositional(sql, placeholders)))
        DriverError(QStringLiteral("preparar a consulta"), query.lastError());
    // Values go in by position, so they must come from the same placeholder list that ToPositional
    // was given.
    for (const QVariant& value : BoundValues(placeholders, connection))
        query.addBindValue(value);
    if (!query.exec())
        DriverError(QStringLiteral("executar a consulta"), query.lastError());
    return query;
}

std::unique_ptr<SqliteCursor> TSqlQuery::ExecuteOnSqlite(const QSqlDatabase& connection) const
{
    const QString sql = SqlText();
    const QList<SqlPlaceholder> placeholders = FindPlaceholders(sql);
    auto cursor = std::make_unique<SqliteCursor>(connection);
    // Both branches raise, so the code after a call to it does not run. The error is the cursor's
    // own rather than a QSqlError, which is why DriverError does not serve here.
    const auto failed = [&](const QString& doing) {
        const QString message =
            QStringLiteral("Não foi possível %1: %2").arg(doing, reasonOf(*cursor));
        if (IsSqliteLockCode(cursor->errorCode()))
            LockedError(message);
        DatabaseError(message);
    };
    if (!cursor->prepare(ToPositional(sql, placeholders)))
        failed(QStringLiteral("preparar a consulta"));
    // A failed bind skips execute, and either failure is reported as one of executing the query.
    if (!cursor->bind(BoundValues(placeholders, connection)) || !cursor->execute())
        failed(QStringLiteral("executar a consulta"));
    return cursor;
}

std::unique_ptr<OdbcCursor> TSqlQuery::ExecuteOnOdbc(const QSqlDatabase& connection) const
{
    const QString sql = SqlText();
    const QList<SqlPlaceholder> placeholders = FindPlaceholders(sql);
    auto cursor = std::make_unique<OdbcCursor>(connection);
    if (!cursor->prepare(ToPositional(sql, placeholders)))
        DriverError(QStringLiteral("preparar a consulta"), cursor->error());
    if (!cursor->bind(BoundValues(placeholders, connection)) || !cursor->execute())
        DriverError(QStringLiteral("executar a consulta"), cursor->error());
    return cursor;
}

QVariantList TSqlQuery::BoundValues(const QList<SqlPlaceholder>& placeholders,
                                    const QSqlDatabase& connection) const
{
    QVariantList values;
    values.reserve(placeholders.size());
    for (const SqlPlaceholder& placeholder : placeholders)
        values.append(BoundValue(placeholder.name, connection));
    return values;
}

QVariant TSqlQuery::BoundValue(const QString& name, const QSqlDatabase& connection) const
{
    // SetSQL keeps the list in step with the text, but SetParams or changes through Params() can
    // leave a placeholder without its parameter; that raises here instead of binding NULL. A
    // parameter that exists but was never set does bind as NULL.
    const TParam* param = params_.FindParam(name);
    if (!param)
        DatabaseError(QStringLiteral("Parâmetro '%1' não encontrado").arg(name));
    const QVariant value = param->toSqlValue();
    return connection.driverName() == QStringLiteral("QSQLITE") ? sqliteValue(value) : value;
}

void TSqlQuery::DriverError(const QString& doing, const QSqlError& error) const
{
    // The driver's name is looked up again because native codes mean something only together with
    // the driver that gave them.
    const QString name = ConnectionNameOrDefault(connectionName_);
    const QString driverName = QSqlDatabase::database(name, false).driverName();
    // `doing` is an infinitive phrase that completes the sentence: "executar a consulta" gives
    // "Não foi possível executar a consulta: " and then the reason.
    const QString message =
        QStringLiteral("Não foi possível %1: %2").arg(doing, reasonOf(error, driverName));
    if (isLocked(error, driverName))
        LockedError(message);
    DatabaseError(message);
}

void TSqlQuery::LockedError(const QString& message) const
{
    // A named query puts its name and a colon before the message; an unnamed one leaves the
    // message bare.
    if (objectName().isEmpty())
        throw EDatabaseLocked(message);
    throw EDatabaseLocked(objectName() + QStringLiteral(": ") + message);
}

} // namespace db
