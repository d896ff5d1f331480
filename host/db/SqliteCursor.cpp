/*
 * Runs one statement directly on the sqlite3 handle behind a Qt connection and gives its rows one
 * at a time. The calls go prepare, bind, execute, then next until it returns false. execute
 * already steps onto the first row, so position_ records whether that row is still to be given,
 * and step moves it to the end on the last row or an error. Failures pass through fail, which
 * keeps the message and code for the caller.
 */
#include "db/SqliteCursor.h"

#include "db/BoundNull.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QSqlDriver>
#include <QSqlField>
#include <QTime>

#include <sqlite3.h>

namespace db {

namespace {

// As UTF-8, the database's own encoding: a text bound as UTF-16 is translated again wherever the
// statement reads it, once per row.
int bindText(sqlite3_stmt* statement, int index, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy, as the local bytes are gone when this
    // function returns.
    return sqlite3_bind_text(statement, index, utf8.constData(), static_cast<int>(utf8.size()),
                             SQLITE_TRANSIENT);
}

int bindValue(sqlite3_stmt* statement, int index, const QVariant& value)
{
    // Nulls are settled before the switch, where a null int would be converted to 0.
    if (BindsAsNull(value))
        return sqlite3_bind_null(statement, index);
    switch (value.typeId()) {
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return sqlite3_bind_blob(statement, index, bytes.constData(),
                                 static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::Int:
    case QMetaType::Bool:
        return sqlite3_bind_int(statement, index, value.toInt());
    case QMetaType::Double:
        return sqlite3_bind_double(statement, index, value.toDouble());
    // An unsigned value may exceed an int: 3000000000 needs the 64-bit call.
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(statement, index, value.toLongLong());
    case QMetaType::QDateTime:
        return bindText(statement, index, value.toDateTime().toString(Qt::ISODateWithMs));
    case QMetaType::QTime:
        // 9:05 in the morning is bound as 09:05:00.000; the leading zeros keep times in order when
        // compared as text.
        return bindText(statement, index, value.toTime().toString(QStringLiteral("hh:mm:ss.zzz")));
    // A QDate comes here too, and its toString gives the ISO form.
    default:
        return bindText(statement, index, value.toString());
    }
}

// The type of a column by its declaration, or by the first row's value when it has none (an
// expression), as Qt's driver tells it.
QMetaType columnType(sqlite3_stmt* statement, int column, bool hasRow)
{
    // An expression has no declaration: SQLite returns null, which becomes an empty string.
    const QString declared =
        QString::fromUtf8(sqlite3_column_decltype(statement, column)).toLower();
    if (!declared.isEmpty()) {
        // Names are matched whole except numeric, matched by its start: numeric(10,2) gives
        // double, while varchar(20) falls through to QString.
        if (declared == u"integer" || declared == u"int")
            return QMetaType::fromType<int>();
        if (declared == u"double" || declared == u"float" || declared == u"real" ||
            declared.startsWith(u"numeric"))
            return QMetaType::fromType<double>();
        if (declared == u"blob")
            return QMetaType::fromType<QByteArray>();
        if (declared == u"boolean" || declared == u"bool")
            return QMetaType::fromType<bool>();
        return QMetaType::fromType<QString>();
    }
    if (!hasRow)
        return {};
    switch (sqlite3_column_type(statement, column)) {
    // This describes the column only; value reads the integer itself as 64 bits.
    case SQLITE_INTEGER:
        return QMetaType::fromType<int>();
    case SQLITE_FLOAT:
        return QMetaType::fromType<double>();
    case SQLITE_BLOB:
        return QMetaType::fromType<QByteArray>();
    case SQLITE_TEXT:
        return QMetaType::fromType<QString>();
    // A NULL in the first row tells nothing about the column, so its type stays unknown.
    default:
        return {};
    }
}

} // namespace

sqlite3* SqliteCursor::handleOf(const QSqlDatabase& connection)
{
    if (connection.driverName() != u"QSQLITE" || !connection.isOpen())
        return nullptr;
    const QVariant handle = connection.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    // The QVariant holds the pointer itself, so constData is the address of a sqlite3* and is read
    // through once.
    return *static_cast<sqlite3* const*>(handle.constData());
}

// SQLite allows this call from another thread while the connection stays open. A step under way
// then returns an error code, which step reports as a failure.
void SqliteCursor::interrupt(sqlite3* handle)
{
    if (handle)
        sqlite3_interrupt(handle);
}

// The handle is taken from the member, since the parameter has been moved from by then. The
// connection must be an open one of Qt's SQLite driver, or there is no handle to work on.
SqliteCursor::SqliteCursor(QSqlDatabase connection)
    : connection_(std::move(connection)), handle_(handleOf(connection_))
{
    Q_ASSERT(handle_);
}

SqliteCursor::~SqliteCursor()
{
    // Runs before the members are destroyed, so the statement is finalized while connection_ still
    // holds the connection.
    sqlite3_finalize(statement_);
}

bool SqliteCursor::prepare(const QString& sql)
{
    const QByteArray text = sql.toUtf8();
    const char* rest = nullptr;
    if (sqlite3_prepare_v2(handle_, text.constData(), static_cast<int>(text.size()), &statement_,
                           &rest) != SQLITE_OK)
        return fail({});
    // SQLite reports success with no statement for a text that is empty or holds only comments.
    if (!statement_)
        return fail(QStringLiteral("a consulta não tem nenhum comando"));
    // SQLite compiles the first statement and points rest just past it. For "SELECT 1; SELECT 2"
    // used is 9 and the remaining "SELECT 2" is refused; blanks after the semicolon pass.
    const qsizetype used = rest ? rest - text.constData() : text.size();
    if (!text.mid(used).trimmed().isEmpty())
        return fail(QStringLiteral("a consulta tem mais de um comando"));
    columns_ = sqlite3_column_count(statement_);
    return true;
}

bool SqliteCursor::bind(const QVariantList& values)
{
    const int expected = sqlite3_bind_parameter_count(statement_);
    if (expected != values.size())
        return fail(QStringLiteral("a consulta pede %1 valores e recebeu %2")
                        .arg(expected)
                        .arg(values.size()));
    for (int index = 0; index < expected; ++index) {
        // SQLite numbers parameters from 1, so values[0] goes to parameter 1.
        if (bindValue(statement_, index + 1, values[index]) != SQLITE_OK)
            return fail({});
    }
    return true;
}

bool SqliteCursor::execute()
{
    // The first step comes before the columns are described, because columnType may need a row's
    // value. That row is kept for next.
    const bool hasRow = step();
    // step returns false for an empty result as well as for an error; only the error ends here.
    if (failed())
        return false;
    record_.clear();
    for (int column = 0; column < columns_; ++column) {
        const QString name = QString::fromUtf8(sqlite3_column_name(statement_, column));
        record_.append(
            QSqlField(QString(name).remove(u'"'), columnType(statement_, column, hasRow)));
    }
    position_ = hasRow ? Position::OnFirstRow : Position::AfterLast;
    return true;
}

QSqlRecord SqliteCursor::record() const
{
    return record_;
}

// With two rows, execute stands on row 1; the first call gives it without stepping, the second
// steps to row 2, and the third meets the end and returns false. Later calls stop at AfterLast,
// since stepping a finished statement could run it again from the start.
bool SqliteCursor::next(QVariantList& values)
{
    switch (position_) {
    case Position::OnFirstRow:
        position_ = Position::Reading;
        break;
    case Position::Reading:
        if (!step())
            return false;
        break;
    case Position::BeforeRun:
    case Position::AfterLast:
        return false;
    }
    values.resize(columns_);
    // Taken after the resize, which may move the storage; writing through the pointer avoids a
    // detach check for each cell.
    QVariant* out = values.data();
    for (int column = 0; column < columns_; ++column)
        out[column] = value(column);
    return true;
}

bool SqliteCursor::step()
{
    switch (sqlite3_step(statement_)) {
    case SQLITE_ROW:
        return true;
    case SQLITE_DONE:
        position_ = Position::AfterLast;
        return false;
    default:
        // An error also ends the reading, so next does not step the statement again.
        position_ = Position::AfterLast;
        return fail({});
    }
}

bool SqliteCursor::fail(const QString& reason)
{
    // An empty reason means SQLite's own message, which describes the latest call on the handle,
    // so fail must come right after the call that failed. A reason given by this class has code 0.
    error_ = reason.isEmpty() ? QString::fromUtf8(sqlite3_errmsg(handle_)) : reason;
    errorCode_ = reason.isEmpty() ? sqlite3_errcode(handle_) : 0;
    return false;
}

// Chosen by the type of the cell in the current row, because SQLite lets rows of one column hold
// different types. The results own their bytes, as SQLite's pointers do not outlast the next step.
QVariant SqliteCursor::value(int column) const
{
    switch (sqlite3_column_type(statement_, column)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qlonglong>(sqlite3_column_int64(statement_, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(statement_, column));
    case SQLITE_NULL:
        // A null of text type whatever the column, so a reader must test for null and not rely on
        // the type.
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB: {
        const void* bytes = sqlite3_column_blob(statement_, column);
        return QByteArray(static_cast<const char*>(bytes),
                          sqlite3_column_bytes(statement_, column));
    }
    default: {
        // The text is fetched before its size is asked for, because this call may convert the cell
        // to UTF-8 and the size must be that of the converted text.
        const unsigned char* text = sqlite3_column_text(statement_, column);
        return QString::fromUtf8(reinterpret_cast<const char*>(text),
                                 sqlite3_column_bytes(statement_, column));
    }
    }
}

} // namespace db
