/*
 * Runs one SQL statement straight on the ODBC handle of an open Qt connection and gives its rows
 * as Qt values. The calls go prepare, bind, execute, then next until it gives false. Rows come in
 * blocks into arrays bound per column, and next takes them out one at a time. With a server cursor
 * in use, prepare sends its declaration instead of the query, and later blocks come from fetch
 * statements run on the same handle. A canceller, when the connection has one, is asked before
 * executing and fetching. Failures go through fail or failWith, which note the error and end the
 * reading.
 */
#include "db/OdbcCursor.h"

#include "db/BoundNull.h"
#include "db/OdbcServerCursor.h"
#include "db/OdbcStatementCancel.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDriver>
#include <QSqlField>
#include <QStringList>
#include <QTime>

#include <sql.h>
#include <sqlext.h>

#include <QVarLengthArray>

#include <algorithm>
#include <cstring>
#include <deque>

namespace db {

namespace {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "texts are read as UTF-16");

// Why a cancelled statement calls its driver no more.
const QString kCancelled = QStringLiteral("a leitura foi cancelada");

// The characters bound for a text column at most: a longer value is read on its own.
constexpr SQLULEN kTextBufferChars = 512;
// The bytes bound for a binary column at most, the same way.
constexpr SQLULEN kBinaryBufferBytes = 1024;
// How much of a value too long for its buffer each further read takes.
constexpr SQLLEN kLongReadBytes = 64 * 1024;

// Qt's ODBC driver (6.4) by the SQL type of a column.
QMetaType metaTypeOf(SQLSMALLINT sqlType, bool isSigned)
{
    // Decimals and numerics become double, so digits beyond a double's precision are not kept.
    switch (sqlType) {
    case SQL_DECIMAL:
    case SQL_NUMERIC:
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return QMetaType::fromType<double>();
    case SQL_SMALLINT:
        return isSigned ? QMetaType::fromType<short>() : QMetaType::fromType<ushort>();
    case SQL_INTEGER:
    case SQL_BIT:
        return isSigned ? QMetaType::fromType<int>() : QMetaType::fromType<uint>();
    case SQL_TINYINT:
        return QMetaType::fromType<uint>();
    case SQL_BIGINT:
        return isSigned ? QMetaType::fromType<qlonglong>() : QMetaType::fromType<qulonglong>();
    case SQL_DATE:
    case SQL_TYPE_DATE:
        return QMetaType::fromType<QDate>();
    case SQL_TIME:
    case SQL_TYPE_TIME:
        return QMetaType::fromType<QTime>();
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIMESTAMP:
        return QMetaType::fromType<QDateTime>();
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR:
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_GUID:
    case SQL_LONGVARCHAR:
        return QMetaType::fromType<QString>();
    // A type not listed is read as raw bytes.
    default:
        return QMetaType::fromType<QByteArray>();
    }
}

// Copies the text, so the buffer may be overwritten by the next fetch. At most one trailing zero
// is dropped.
QString fromWide(const SQLWCHAR* text, qsizetype chars)
{
    // As Qt's driver: a terminating zero that a driver counted in the length is not the text's.
    if (chars > 0 && text[chars - 1] == 0)
        --chars;
    return QString(reinterpret_cast<const QChar*>(text), chars);
}

// A writable copy with its zero, as the ODBC calls take a pointer that is not const. The length
// passed along with it is the text's own, without the zero.
QVarLengthArray<SQLWCHAR> toWide(const QString& text)
{
    QVarLengthArray<SQLWCHAR> wide(text.size() + 1);
    std::memcpy(wide.data(), text.utf16(), text.size() * sizeof(SQLWCHAR));
    wide[text.size()] = 0;
    return wide;
}

// The diagnostics of a handle, in the driver's words.
QStringList diagnostics(SQLSMALLINT type, SQLHANDLE handle, QStringList& states)
{
    QStringList texts;
    // prepare fails with no statement when none could be allocated; the connection's diagnostics
    // then tell why.
    if (!handle)
        return texts;
    // ODBC numbers the records from 1, and the first that cannot be read ends the list.
    for (SQLSMALLINT record = 1;; ++record) {
        SQLWCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
        SQLINTEGER native = 0;
        QVarLengthArray<SQLWCHAR, SQL_MAX_MESSAGE_LENGTH + 1> text(SQL_MAX_MESSAGE_LENGTH + 1);
        SQLSMALLINT length = 0;
        const SQLRETURN r = SQLGetDiagRecW(type, handle, record, state, &native, text.data(),
                                           static_cast<SQLSMALLINT>(text.size()), &length);
        if (!SQL_SUCCEEDED(r))
            break;
        if (length >= text.size()) { // the message was longer: ask again with room for it
            text.resize(length + 1);
            SQLGetDiagRecW(type, handle, record, state, &native, text.data(),
                           static_cast<SQLSMALLINT>(text.size()), &length);
        }
        // Capped at what the buffer holds beside its zero, whatever length the driver tells.
        texts << fromWide(text.data(), std::min<qsizetype>(length, text.size() - 1));
        // Added to the caller's list, so that the states of several handles gather in one.
        states << fromWide(state, SQL_SQLSTATE_SIZE);
    }
    return texts;
}

} // namespace

// One column bound to an array of rows: its values, their lengths or NULL, and how to make a
// cell of them.
class OdbcCursor::Column {
public:
    // How the bytes of a cell become a value. Only Text and Binary vary in length and can overflow
    // their buffer.
    enum class Kind { Int, UInt, BigInt, UBigInt, Double, Date, Time, Timestamp, Text, Binary };

    // `size` is the described length, 0 when unknown, and counts only for text and binary. `rows`
    // must be the row array size set on the statement, since the driver may fill that many cells
    // at each fetch.
    Column(QMetaType type, SQLULEN size, SQLULEN rows) : type_(type)
    {
        switch (type.id()) {
        case QMetaType::Int:
        case QMetaType::Short: // read as int, as Qt's driver reads it
            set(Kind::Int, SQL_C_SLONG, sizeof(SQLINTEGER));
            break;
        case QMetaType::UInt:
        case QMetaType::UShort:
            set(Kind::UInt, SQL_C_ULONG, sizeof(SQLUINTEGER));
            break;
        case QMetaType::LongLong:
            set(Kind::BigInt, SQL_C_SBIGINT, sizeof(SQLBIGINT));
            break;
        case QMetaType::ULongLong:
            set(Kind::UBigInt, SQL_C_UBIGINT, sizeof(SQLUBIGINT));
            break;
        case QMetaType::Double:
            set(Kind::Double, SQL_C_DOUBLE, sizeof(SQLDOUBLE));
            break;
        case QMetaType::QDate:
            set(Kind::Date, SQL_C_DATE, sizeof(DATE_STRUCT));
            break;
        case QMetaType::QTime:
            set(Kind::Time, SQL_C_TIME, sizeof(TIME_STRUCT));
            break;
        case QMetaType::QDateTime:
            set(Kind::Timestamp, SQL_C_TIMESTAMP, sizeof(TIMESTAMP_STRUCT));
            break;
        case QMetaType::QString: {
            // In characters, with one more below for the zero: a column of 30 gets 31 units, 62
            // bytes; one of 4000 or of unknown length gets 513 units, 1026 bytes.
            const SQLULEN chars = size == 0 ? kTextBufferChars : std::min(size, kTextBufferChars);
            set(Kind::Text, SQL_C_WCHAR, static_cast<SQLLEN>((chars + 1) * sizeof(SQLWCHAR)));
            break;
        }
        default: {
            // Bytes have no terminator: a column of 16 gets 16 bytes, a longer or unknown one
            // 1024.
            const SQLULEN bytes =
                size == 0 ? kBinaryBufferBytes : std::min(size, kBinaryBufferBytes);
            set(Kind::Binary, SQL_C_BINARY, static_cast<SQLLEN>(bytes));
            break;
        }
        }
        // Cells lie `width_` bytes apart, as column-wise binding expects: with 62-byte cells, row
        // 3 starts at byte 186. Neither array may be resized once bound, as the driver keeps their
        // addresses.
        data_.resize(static_cast<std::size_t>(width_) * rows);
        lengths_.resize(rows);
    }

    SQLSMALLINT cType() const { return cType_; }
    SQLLEN width() const { return width_; }
    char* data() { return data_.data(); }
    SQLLEN* lengths() { return lengths_.data(); }
    bool isVariable() const { return kind_ == Kind::Text || kind_ == Kind::Binary; }

    // Whether the value of `row` did not fit its buffer (its whole length, or none told).
    bool cutShort(SQLULEN row) const
    {
        if (!isVariable())
            return false;
        const SQLLEN length = lengths_[row];
        if (length == SQL_NULL_DATA)
            return false;
        // A text's zero takes part of the buffer: of 62 bytes 60 are for text, so a length of 60
        // fits and one of 62 does not. The length told is that of the whole value, even when the
        // driver cut it.
        const SQLLEN room = kind_ == Kind::Text ? width_ - SQLLEN(sizeof(SQLWCHAR)) : width_;
        return length == SQL_NO_TOTAL || length > room;
    }

    // Makes the cell of a value that fits. A row for which cutShort is true must not come here,
    // because its length would run past the cell; next reads it with SQLGetData.
    QVariant value(SQLULEN row) const
    {
        const SQLLEN length = lengths_[row];
        const char* cell = data_.data() + static_cast<std::size_t>(width_) * row;
        // Checked before the length is used, as SQL_NULL_DATA is a negative number.
        if (length == SQL_NULL_DATA)
            return nullValue();
        switch (kind_) {
        case Kind::Int:
            return QVariant(int(read<SQLINTEGER>(cell)));
        case Kind::UInt:
            return QVariant(uint(read<SQLUINTEGER>(cell)));
        case Kind::BigInt:
            return QVariant(qint64(read<SQLBIGINT>(cell)));
        case Kind::UBigInt:
            return QVariant(quint64(read<SQLUBIGINT>(cell)));
        case Kind::Double:
            return QVariant(double(read<SQLDOUBLE>(cell)));
        case Kind::Date: {
            const auto date = read<DATE_STRUCT>(cell);
            return QVariant(QDate(date.year, date.month, date.day));
        }
        case Kind::Time: {
            const auto time = read<TIME_STRUCT>(cell);
            return QVariant(QTime(time.hour, time.minute, time.second));
        }
        case Kind::Timestamp: {
            const auto stamp = read<TIMESTAMP_STRUCT>(cell);
            // The fraction is in nanoseconds and QTime takes milliseconds: 123456789 becomes 123,
            // the rest dropped. The stamp carries no zone, so QDateTime takes it as local time.
            return QVariant(QDateTime(
                QDate(stamp.year, stamp.month, stamp.day),
                QTime(stamp.hour, stamp.minute, stamp.second, int(stamp.fraction / 1000000))));
        }
        case Kind::Text:
            // The driver tells lengths in bytes, also for text: 60 bytes are 30 characters.
            return fromWide(reinterpret_cast<const SQLWCHAR*>(cell),
                            qsizetype(length / SQLLEN(sizeof(SQLWCHAR))));
        case Kind::Binary:
            return QByteArray(cell, qsizetype(length));
        }
        return {};
    }

    // What Qt's driver gives for NULL in a column of this type.
    QVariant nullValue() const
    {
        // Unsigned columns give a null of the signed type, so a null cell can differ in type from
        // a filled one of the same column.
        switch (kind_) {
        case Kind::Int:
        case Kind::UInt:
            return QVariant(QMetaType::fromType<int>());
        case Kind::BigInt:
        case Kind::UBigInt:
            return QVariant(QMetaType::fromType<qlonglong>());
        case Kind::Text:
            return {}; // not even of its type
        default:
            return QVariant(type_);
        }
    }

private:
    // Copied out rather than cast, since a char array promises T no alignment.
    template <typename T> static T read(const char* cell)
    {
        T value;
        std::memcpy(&value, cell, sizeof value);
        return value;
    }

    void set(Kind kind, SQLSMALLINT cType, SQLLEN width)
    {
        kind_ = kind;
        cType_ = cType;
        width_ = width;
    }

    // The type asked for, kept for the nulls of the kinds that give one of their own type.
    QMetaType type_;
    Kind kind_ = Kind::Binary;
    SQLSMALLINT cType_ = SQL_C_BINARY;
    // In bytes: both the buffer length told to the driver and the step from one row to the next.
    SQLLEN width_ = 0;
    std::vector<char> data_;
    std::vector<SQLLEN> lengths_;
};

// The values bound to the statement's placeholders, as Qt's driver binds them; they stay here
// until the statement has run.
class OdbcCursor::Parameters {
public:
    // Binds one value to the placeholder `index`, counted from 1. SQLBindParameter only notes the
    // addresses; the driver reads them when the statement executes.
    SQLRETURN bind(SQLHSTMT statement, SQLUSMALLINT index, const QVariant& value)
    {
        storage_.emplace_back();
        QByteArray& bytes = storage_.back();
        lengths_.push_back(0);
        SQLLEN* length = &lengths_.back();
        const bool null = BindsAsNull(value);
        // A null still passes through the switch, which gives it an SQL type; this length makes
        // the driver ignore the bytes.
        if (null)
            *length = SQL_NULL_DATA;
        // Takes the address of `bytes` when called, so the value must be stored before: assigning
        // `bytes` afterwards could leave the driver with an old address. For the fixed-size types
        // the length and buffer length stay 0, as ODBC reads the size from the C type.
        const auto put = [&](SQLSMALLINT cType, SQLSMALLINT sqlType, SQLULEN size,
                             SQLSMALLINT digits, SQLLEN bufferLength) {
            return SQLBindParameter(statement, index, SQL_PARAM_INPUT, cType, sqlType, size, digits,
                                    bytes.data(), bufferLength, length);
        };
        switch (value.typeId()) {
        case QMetaType::QDate: {
            const QDate date = value.toDate();
            const DATE_STRUCT out{SQLSMALLINT(date.year()), SQLUSMALLINT(date.month()),
                                  SQLUSMALLINT(date.day())};
            store(bytes, out);
            return put(SQL_C_DATE, SQL_DATE, 0, 0, 0);
        }
        case QMetaType::QTime: {
            const QTime time = value.toTime();
            const TIME_STRUCT out{SQLUSMALLINT(time.hour()), SQLUSMALLINT(time.minute()),
                                  SQLUSMALLINT(time.second())};
            store(bytes, out);
            return put(SQL_C_TIME, SQL_TIME, 0, 0, 0);
        }
        case QMetaType::QDateTime: {
            const QDateTime stamp = value.toDateTime();
            const QDate date = stamp.date();
            const QTime time = stamp.time();
            // Milliseconds go out as nanoseconds: 123 becomes 123000000.
            const TIMESTAMP_STRUCT out{
                SQLSMALLINT(date.year()),           SQLUSMALLINT(date.month()),
                SQLUSMALLINT(date.day()),           SQLUSMALLINT(time.hour()),
                SQLUSMALLINT(time.minute()),        SQLUSMALLINT(time.second()),
                SQLUINTEGER(time.msec()) * 1000000u};
            store(bytes, out);
            // A stamp written with milliseconds, yyyy-mm-dd hh:mm:ss.fff, has 23 characters, 3 of
            // them after the point.
            return put(SQL_C_TIMESTAMP, SQL_TIMESTAMP, 23, 3, 0);
        }
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::UShort:
            store(bytes, SQLINTEGER(value.toInt()));
            return put(SQL_C_SLONG, SQL_INTEGER, 0, 0, 0);
        case QMetaType::UInt:
            store(bytes, SQLUINTEGER(value.toUInt()));
            // The largest uint, 4294967295, does not fit a signed SQL integer; as a numeric its 10
            // digits fit the 15 given here.
            return put(SQL_C_ULONG, SQL_NUMERIC, 15, 0, 0);
        case QMetaType::LongLong:
            store(bytes, SQLBIGINT(value.toLongLong()));
            return put(SQL_C_SBIGINT, SQL_BIGINT, 0, 0, 0);
        case QMetaType::ULongLong:
            store(bytes, SQLUBIGINT(value.toULongLong()));
            return put(SQL_C_UBIGINT, SQL_BIGINT, 0, 0, 0);
        case QMetaType::Double:
        case QMetaType::Float:
            store(bytes, SQLDOUBLE(value.toDouble()));
            return put(SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, 0);
        case QMetaType::Bool:
            store(bytes, SQLCHAR(value.toBool() ? 1 : 0));
            return put(SQL_C_BIT, SQL_BIT, 0, 0, 0);
        case QMetaType::QByteArray:
            bytes = value.toByteArray();
            // An empty array that is not null keeps the length 0 and goes as an empty value.
            if (!null)
                *length = bytes.size();
            return put(SQL_C_BINARY, SQL_LONGVARBINARY, bytes.size(), 0, bytes.size());
        // Any other type goes as its text.
        default: {
            const QString text = value.toString();
            // Copied without the terminating zero, as the length tells the end: "abc" is 6 bytes.
            bytes = QByteArray(reinterpret_cast<const char*>(text.utf16()),
                               text.size() * qsizetype(sizeof(SQLWCHAR)));
            if (!null)
                *length = bytes.size();
            // The limit is in characters: a text of 254 still goes as a varchar, one of 255 as the
            // long type.
            return put(SQL_C_WCHAR, text.size() > 254 ? SQL_WLONGVARCHAR : SQL_WVARCHAR, 0, 0,
                       bytes.size());
        }
        }
    }

private:
    template <typename T> static void store(QByteArray& bytes, const T& value)
    {
        // A deep copy, so the caller's local struct may go once this returns.
        bytes = QByteArray(reinterpret_cast<const char*>(&value), sizeof value);
    }

    // Lists whose elements never move while more are added: the driver keeps their addresses.
    std::deque<QByteArray> storage_;
    // One for each entry of storage_: the byte length, SQL_NULL_DATA, or 0 for a fixed-size type.
    std::deque<SQLLEN> lengths_;
};

// The ODBC handle inside Qt's connection, or null when the driver is another, the connection is
// closed or the handle is of an unexpected type. It stays Qt's: nothing here frees it.
void* OdbcCursor::handleOf(const QSqlDatabase& connection)
{
    if (connection.driverName() != QLatin1String("QODBC") || !connection.isOpen())
        return nullptr;
    const QVariant handle = connection.driver()->handle();
    // SQLHANDLE, which unixODBC declares as void*.
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "SQLHANDLE") != 0 && qstrcmp(handle.typeName(), "void*") != 0))
        return nullptr;
    // The variant holds the handle itself, so constData points to the pointer and one more step
    // gives it.
    return *static_cast<void* const*>(handle.constData());
}

// A rowsPerFetch below 1 counts as 1. The server's block is the larger of kRowsPerServerFetch and
// rowsPerFetch, so a single fetch does not ask for more than a server block.
OdbcCursor::OdbcCursor(QSqlDatabase connection, int rowsPerFetch)
    : connection_(std::move(connection)), connectionHandle_(handleOf(connection_)),
      cancel_(OdbcStatementCancel::of(connection_)),
      serverCursor_(std::make_unique<OdbcServerCursor>(
          connectionHandle_, std::max(kRowsPerServerFetch, rowsPerFetch))),
      rowsPerFetch_(std::max(1, rowsPerFetch))
{
    // The connection must be an open QODBC one; this is checked in debug builds only.
    Q_ASSERT(connectionHandle_);
}

OdbcCursor::~OdbcCursor()
{
    if (!statement_)
        return;
    // A cancel still waiting on its server holds the statement, which is then left to the
    // connection's close.
    if (cancel_ && !cancel_->leave())
        return;
    // The statement's result closed and its transaction ended before the statement goes: freed
    // after a failed statement, the other way round, psqlODBC leaks the statement's error.
    SQLFreeStmt(statement_, SQL_CLOSE);
    // Members go only after this body, so the server cursor is reset by hand to come before the
    // statement is freed.
    serverCursor_.reset();
    SQLFreeHandle(SQL_HANDLE_STMT, statement_);
}

// Allocates the statement and prepares its text. Meant for one call per cursor: each call
// allocates anew, while the destructor frees only the handle in statement_.
bool OdbcCursor::prepare(const QString& sql)
{
    SQLHSTMT statement = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connectionHandle_, &statement)))
        return fail();
    // Kept before anything else can fail, so that fail can read its diagnostics and the destructor
    // free it.
    statement_ = statement;
    // Paired with leave in the destructor.
    if (cancel_)
        cancel_->enter(statement_);
    // Rows are only ever asked for with SQL_FETCH_NEXT, so a forward-only cursor is enough.
    if (!SQL_SUCCEEDED(SQLSetStmtAttr(statement, SQL_ATTR_CURSOR_TYPE,
                                      reinterpret_cast<SQLPOINTER>(SQL_CURSOR_FORWARD_ONLY),
                                      SQL_IS_UINTEGER)))
        return fail();
    QString text = sql;
    // The declaration takes the query's place, and bind then counts the placeholders of that text.
    // begin must succeed first.
    if (serverCursor_->used()) {
        if (!serverCursor_->begin())
            return fail();
        text = serverCursor_->declaration(sql);
    }
    QVarLengthArray<SQLWCHAR> wide = toWide(text);
    if (!SQL_SUCCEEDED(SQLPrepareW(statement, wide.data(), SQLINTEGER(text.size()))))
        return fail();
    return true;
}

// Binds by position and needs a prepared statement. The number of values must match exactly: 2
// values for 3 placeholders fail here, before anything runs.
bool OdbcCursor::bind(const QVariantList& values)
{
    SQLSMALLINT expected = 0;
    if (!SQL_SUCCEEDED(SQLNumParams(statement_, &expected)))
        return fail();
    if (expected != values.size())
        return failWith(QStringLiteral("a consulta pede %1 valores e recebeu %2")
                            .arg(expected)
                            .arg(values.size()));
    // Buffers of an earlier call go here; the loop binds each placeholder anew before the
    // statement can run again.
    parameters_ = std::make_unique<Parameters>();
    for (int index = 0; index < values.size(); ++index) {
        if (!SQL_SUCCEEDED(parameters_->bind(statement_, SQLUSMALLINT(index + 1), values[index])))
            return fail();
    }
    return true;
}

bool OdbcCursor::execute()
{
    // False when the cancel came first: the statement is then not run at all.
    if (cancel_ && !cancel_->beginExecute())
        return failWith(kCancelled);
    const SQLRETURN r = SQLExecute(statement_);
    // Cancelled while it ran. If the driver still reports success, the fixed reason is given; if
    // it failed, its own words are.
    if (cancel_ && !cancel_->endExecute())
        return SQL_SUCCEEDED(r) ? failWith(kCancelled) : fail();
    // SQL_NO_DATA is no failure: an update or delete that touched no row gives it.
    if (!SQL_SUCCEEDED(r) && r != SQL_NO_DATA)
        return fail();
    if (serverCursor_->used()) {
        // The cursor is declared; its rows come a block at a time, each by a statement of its own.
        SQLFreeStmt(statement_, SQL_RESET_PARAMS);
        // Runs on the same handle, hence the reset of the declaration's parameters just before.
        if (!executeFetch())
            return false;
    }
    // Described only now because, with a server cursor, the result that has the rows exists only
    // after the first fetch statement. The later blocks reuse these columns and bindings.
    if (!describe() || !bindColumns())
        return false;
    // A statement without columns, such as an insert, has no rows to give, so next ends at once.
    atEnd_ = columns_.empty();
    return true;
}

// Asks the server cursor for its next block: from execute for the first, from fetchBlock for the
// others. The count starts again at 0, because fetchBlock compares it with the block's size.
bool OdbcCursor::executeFetch()
{
    rowsInResult_ = 0;
    const QString text = serverCursor_->fetch();
    QVarLengthArray<SQLWCHAR> wide = toWide(text);
    if (cancel_ && !cancel_->beginExecute())
        return failWith(kCancelled);
    const SQLRETURN r = SQLExecDirectW(statement_, wide.data(), SQLINTEGER(text.size()));
    if (cancel_ && !cancel_->endExecute())
        return SQL_SUCCEEDED(r) ? failWith(kCancelled) : fail();
    if (!SQL_SUCCEEDED(r) && r != SQL_NO_DATA)
        return fail();
    return true;
}

bool OdbcCursor::describe()
{
    SQLSMALLINT count = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(statement_, &count)))
        return fail();
    record_.clear();
    for (SQLUSMALLINT column = 1; column <= count; ++column) {
        SQLWCHAR name[256] = {};
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT scale = 0;
        SQLSMALLINT nullable = SQL_NULLABLE_UNKNOWN;
        if (!SQL_SUCCEEDED(SQLDescribeColW(statement_, column, name, 256, &nameLength, &type, &size,
                                           &scale, &nullable)))
            return fail();
        // Stays SQL_FALSE if the driver does not answer, and the column then counts as signed.
        SQLLEN isUnsigned = SQL_FALSE;
        SQLColAttributeW(statement_, column, SQL_DESC_UNSIGNED, nullptr, 0, nullptr, &isUnsigned);
        // The driver tells a name's whole length even when it cut it; the buffer holds 255
        // characters and the zero.
        QSqlField field(fromWide(name, std::min<SQLSMALLINT>(nameLength, 255)),
                        metaTypeOf(type, isUnsigned == SQL_FALSE));
        field.setSqlType(type);
        // QSqlField tells an unknown length by -1. bindColumns turns it back into 0, for which
        // Column takes its largest buffer.
        field.setLength(size == 0 ? -1 : int(size));
        field.setPrecision(scale == 0 ? -1 : int(scale));
        // When the driver does not know, the field's required status is left unset.
        if (nullable == SQL_NO_NULLS)
            field.setRequired(true);
        else if (nullable == SQL_NULLABLE)
            field.setRequired(false);
        record_.append(field);
    }
    return true;
}

// Sets how many rows a fetch brings and gives the driver an array per column for them. The row
// count must be settled first, as it sizes the arrays.
bool OdbcCursor::bindColumns()
{
    if (record_.isEmpty())
        return true;
    // A value too long for its buffer is read again whole, which on a block of rows needs
    // SQLGetData on a row of the block; a driver that cannot is read a row at a time.
    SQLUINTEGER extensions = 0;
    SQLGetInfo(connectionHandle_, SQL_GETDATA_EXTENSIONS, &extensions, sizeof extensions, nullptr);
    // Needed since every column is bound, and a long value is read again from its bound column.
    if ((extensions & SQL_GD_BOUND) == 0)
        return failWith(QStringLiteral("o driver ODBC não lê por partes uma coluna ligada"));
    SQLULEN rows = (extensions & SQL_GD_BLOCK) ? SQLULEN(rowsPerFetch_) : 1;
    if (!SQL_SUCCEEDED(SQLSetStmtAttr(statement_, SQL_ATTR_ROW_ARRAY_SIZE,
                                      reinterpret_cast<SQLPOINTER>(rows), 0)))
        rows = 1;
    // Read back because a driver may put another size in place of the one asked for, and the
    // arrays must hold as many rows as it will write.
    SQLGetStmtAttr(statement_, SQL_ATTR_ROW_ARRAY_SIZE, &rows, 0, nullptr);
    // The driver writes the count into this member at each fetch, so the cursor must stay at its
    // address while the statement lives.
    if (!SQL_SUCCEEDED(SQLSetStmtAttr(statement_, SQL_ATTR_ROWS_FETCHED_PTR, &rowsFetched_, 0)))
        return fail();
    columns_.clear();
    for (int column = 0; column < record_.count(); ++column) {
        const QSqlField field = record_.field(column);
        auto bound =
            std::make_unique<Column>(field.metaType(), SQLULEN(std::max(0, field.length())), rows);
        if (!SQL_SUCCEEDED(SQLBindCol(statement_, SQLUSMALLINT(column + 1), bound->cType(),
                                      bound->data(), bound->width(), bound->lengths())))
            return fail();
        // Only the pointer moves; the buffers the driver was just given stay where they are.
        columns_.push_back(std::move(bound));
    }
    return true;
}

// Gives the next row, fetching a block when the current one is used up. False means the end or a
// failure, which error_ tells.
bool OdbcCursor::next(QVariantList& values)
{
    if (atEnd_)
        return false;
    if (row_ >= rowsFetched_ && !fetchBlock())
        return false;
    // Counted from 0 within the block; the row is used up even if reading one of its columns fails
    // below.
    const SQLULEN row = row_++;
    const int count = int(columns_.size());
    values.resize(count);
    QVariant* out = values.data();
    for (int column = 0; column < count; ++column) {
        const Column& bound = *columns_[column];
        if (!bound.cutShort(row)) {
            out[column] = bound.value(row);
            continue;
        }
        // Longer than its buffer: the whole value, from the driver, in parts.
        if (cancel_ && !cancel_->mayCall())
            return failWith(kCancelled);
        // SQLGetData reads from the row the cursor is on, and SQLSetPos counts rows from 1: row 4
        // of the block is its 5. A block of one row needs no move.
        if (rowsFetched_ > 1 && !SQL_SUCCEEDED(SQLSetPos(statement_, SQLSETPOSIROW(row + 1),
                                                         SQL_POSITION, SQL_LOCK_NO_CHANGE)))
            return fail();
        QByteArray whole;
        // A text of 200000 bytes comes in 65536-byte reads, each with 65534 of text beside the
        // zero. The lengths told are 200000, 134466, 68932 and 3398; the first three exceed 65534,
        // so three full parts are kept, then 3398 bytes, and the loop ends.
        for (;;) {
            // A next part starts over the zero that ended the one before, so no zeros stay between
            // them.
            const qsizetype at = whole.size();
            whole.resize(at + kLongReadBytes);
            SQLLEN length = 0;
            const SQLRETURN r = SQLGetData(statement_, SQLUSMALLINT(column + 1), bound.cType(),
                                           whole.data() + at, kLongReadBytes, &length);
            if (r == SQL_NO_DATA) {
                // Nothing was left: the room just added is taken off again.
                whole.resize(at);
                break;
            }
            if (!SQL_SUCCEEDED(r))
                return fail();
            if (length == SQL_NULL_DATA) {
                whole.clear();
                break;
            }
            const SQLLEN terminator = bound.cType() == SQL_C_WCHAR ? SQLLEN(sizeof(SQLWCHAR)) : 0;
            // The length is what remained before this read, not what it brought.
            const bool more = length == SQL_NO_TOTAL || length > kLongReadBytes - terminator;
            whole.resize(at + (more ? kLongReadBytes - terminator : length));
            if (!more)
                break;
        }
        if (bound.cType() == SQL_C_WCHAR)
            out[column] = fromWide(reinterpret_cast<const SQLWCHAR*>(whole.constData()),
                                   whole.size() / qsizetype(sizeof(SQLWCHAR)));
        else
            out[column] = whole;
    }
    return true;
}

// Brings the next rows into the bound arrays, overwriting those of the last fetch.
bool OdbcCursor::fetchBlock()
{
    // Cleared before anything can fail, so that no row of the block before is given again.
    row_ = 0;
    rowsFetched_ = 0;
    if (cancel_ && !cancel_->mayCall())
        return failWith(kCancelled);
    SQLRETURN r = SQLFetchScroll(statement_, SQL_FETCH_NEXT, 0);
    // With a server block of 1000 read 250 rows at a time, the fifth fetch finds no data with 1000
    // counted, so another block is asked for. Had only 700 come, the end would be known without
    // asking the server again.
    if (r == SQL_NO_DATA && serverCursor_->used() &&
        rowsInResult_ >= static_cast<unsigned long>(serverCursor_->rows())) {
        // A whole block came: the server may have more.
        SQLCloseCursor(statement_);
        // The old result had to be closed before another statement could run on the handle;
        // closing it leaves the columns bound.
        if (!executeFetch())
            return false;
        r = SQLFetchScroll(statement_, SQL_FETCH_NEXT, 0);
    }
    // Also reached when the new block came empty, as when the rows are an exact multiple of the
    // block size.
    if (r == SQL_NO_DATA) {
        atEnd_ = true;
        return false;
    }
    if (!SQL_SUCCEEDED(r)) {
        atEnd_ = true;
        return fail();
    }
    if (rowsFetched_ == 0) {
        atEnd_ = true;
        return false;
    }
    // Adds up over the fetches of one server block; executeFetch sets it back to 0.
    rowsInResult_ += rowsFetched_;
    return true;
}

// Notes what the driver says and gives false, for callers to return directly. Must come right
// after the failed call, as a further ODBC call on the same handle clears its diagnostics.
bool OdbcCursor::fail()
{
    QStringList states;
    QStringList texts = diagnostics(SQL_HANDLE_STMT, statement_, states);
    // The connection's records are added, since a failure to allocate the statement is told there.
    texts << diagnostics(SQL_HANDLE_DBC, connectionHandle_, states);
    const QString words = texts.join(u' ').trimmed();
    error_ =
        QSqlError({}, words.isEmpty() ? QStringLiteral("o driver ODBC não disse por quê") : words,
                  QSqlError::StatementError, states.join(u';'));
    atEnd_ = true;
    return false;
}

// For failures the driver has no words for: a cancel, a wrong number of values, a missing ability.
// Ends the reading as fail does, but without SQL states.
bool OdbcCursor::failWith(const QString& reason)
{
    error_ = QSqlError({}, reason, QSqlError::StatementError);
    atEnd_ = true;
    return false;
}

} // namespace db
