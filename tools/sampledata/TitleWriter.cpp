/*
 * Stores titles and their shares either one row per statement execution or, on SQLite, in batches
 * sent as JSON text. The driver name decides which writer the caller gets. In the batch writer,
 * write() appends to two separate buffers, each sent when it reaches its row limit, and finish()
 * sends what remains, so it must follow the last write(). Shares can reach the database before
 * their title, because the two buffers fill at different speeds.
 */
#include "TitleWriter.h"

#include "SqlStatements.h"
#include "Statement.h"

#include <QByteArray>

namespace sampledata {

namespace {

// One row, one execution of each prepared statement.
class RowByRowWriter : public TitleWriter {
public:
    explicit RowByRowWriter(const QSqlDatabase& database)
        : title_(database, insertTitle()), share_(database, insertShare())
    {
    }

    void write(const Title& title) override
    {
        title_.run(title.id, title.company, title.number, QString(QLatin1Char(title.kind)),
                   title.due, title.cents, QString(QLatin1Char(title.status)), title.history);
        // Numbering restarts for each title, so its shares are stored as 1, 2, 3 in the order of
        // title.shares.
        int sequence = 0;
        for (const Share& share : title.shares)
            share_.run(title.id, ++sequence, share.branch, share.costCentre,
                       share.hundredthsOfPercent, share.cents);
    }

    void finish() override {}

private:
    Statement title_;
    Statement share_;
};

// Binding a value through Qt costs more than SQLite takes to store it, so rows go in batches:
// a thousand rows as one JSON text, one bound value that SQLite's json_each unpacks.
class JsonBatchWriter : public TitleWriter {
public:
    static constexpr int kBatchRows = 1000;

    explicit JsonBatchWriter(const QSqlDatabase& database)
        : titles_(database, insertTitlesFromJson()), shares_(database, insertSharesFromJson())
    {
    }

    void write(const Title& title) override
    {
        open(titleBatch_);
        titleBatch_ += '[';
        titleBatch_ += QByteArray::number(title.id);
        appendText(titleBatch_, title.company);
        appendText(titleBatch_, title.number);
        appendText(titleBatch_, QString(QLatin1Char(title.kind)));
        // JSON has no date type, so the due date travels as ISO text such as 2024-03-09.
        appendText(titleBatch_, title.due.toString(Qt::ISODate));
        titleBatch_ += ',';
        titleBatch_ += QByteArray::number(title.cents);
        appendText(titleBatch_, QString(QLatin1Char(title.status)));
        appendText(titleBatch_, title.history);
        titleBatch_ += ']';
        if (++titleRows_ == kBatchRows)
            flush(titles_, titleBatch_, titleRows_);

        int sequence = 0;
        for (const Share& share : title.shares) {
            open(shareBatch_);
            shareBatch_ += '[';
            shareBatch_ += QByteArray::number(title.id);
            shareBatch_ += ',';
            shareBatch_ += QByteArray::number(++sequence);
            appendText(shareBatch_, share.branch);
            appendText(shareBatch_, share.costCentre);
            shareBatch_ += ',';
            shareBatch_ += QByteArray::number(share.hundredthsOfPercent);
            shareBatch_ += ',';
            shareBatch_ += QByteArray::number(share.cents);
            shareBatch_ += ']';
            if (++shareRows_ == kBatchRows)
                flush(shares_, shareBatch_, shareRows_);
        }
    }

    void finish() override
    {
        // The row count guards the call: without it, an empty batch would be sent as a lone
        // closing bracket, which is not JSON.
        if (titleRows_ > 0)
            flush(titles_, titleBatch_, titleRows_);
        if (shareRows_ > 0)
            flush(shares_, shareBatch_, shareRows_);
    }

private:
    // The first row opens the outer array and later rows are preceded by a comma, giving
    // [[1,...],[2,...]]. This relies on flush() leaving the buffer empty.
    static void open(QByteArray& batch) { batch += batch.isEmpty() ? '[' : ','; }

    // A JSON string: the quote, the backslash and control characters escaped.
    static void appendText(QByteArray& batch, const QString& text)
    {
        // The leading comma means that text can't be the first element of a row; both row layouts
        // start with the numeric id.
        batch += ",\"";
        for (const char c : text.toUtf8()) {
            if (c == '"' || c == '\\') {
                batch += '\\';
                batch += c;
            } else if (static_cast<unsigned char>(c) < 0x20) {
                batch += "\\u00";
                batch += QByteArray::number(static_cast<int>(c), 16).rightJustified(2, '0');
            } else {
                batch += c;
            }
        }
        batch += '"';
    }

    // Closes the outer array, runs the statement once for the whole batch, then resets buffer and
    // counter together so that the next open() starts a new array.
    static void flush(Statement& statement, QByteArray& batch, int& rows)
    {
        batch += ']';
        statement.run(QString::fromUtf8(batch));
        batch.clear();
        rows = 0;
    }

    Statement titles_;
    Statement shares_;
    QByteArray titleBatch_;
    QByteArray shareBatch_;
    int titleRows_ = 0;
    int shareRows_ = 0;
};

} // namespace

// Batches need SQLite's json_each, so other drivers get the row-by-row writer.
std::unique_ptr<TitleWriter> TitleWriter::forDatabase(const QSqlDatabase& database)
{
    if (database.driverName() == QLatin1String("QSQLITE"))
        return std::make_unique<JsonBatchWriter>(database);
    return std::make_unique<RowByRowWriter>(database);
}

} // namespace sampledata
