#pragma once

#include <QDataStream>
#include <QFile>
#include <QList>
#include <QTemporaryFile>
#include <QVariantList>

namespace qr {

// The rows of a run as the run read them, in a temporary file of their own, so that pages can be
// made again from any row without the database: the values of the fields the report reads, in a
// compact form (null, integer, number, text, date, date-time), one row after the other. The file
// goes when the spool does.
class ReportSpool {
public:
    // `kept` are the places, in the query's rows, of the values to keep, in the order kept.
    explicit ReportSpool(QList<qsizetype> kept);
    ReportSpool(const ReportSpool&) = delete;
    ReportSpool& operator=(const ReportSpool&) = delete;

    // Raises ReportError when the file cannot be made.
    void open();
    // Where the row starts in the file. Raises ReportError when the file cannot be written.
    qint64 append(const QVariantList& values);
    // What is appended reaches the file, for the readers.
    void flush();
    qint64 written() const { return file_.pos(); }
    QString path() const { return path_; }

    // One value in the spool's form, and back: null, a number, a text or a date as read.
    static void writeValue(QDataStream& out, const QVariant& value);
    static QVariant readValue(QDataStream& in);

    // Reads a spool from any thread, its own handle on the file.
    class Reader {
    public:
        explicit Reader(const QString& path);
        bool isOpen() const { return file_.isOpen(); }
        void seek(qint64 offset);
        // The next row, read no further than `end`; false at `end`.
        bool next(QVariantList& values, qint64 end);

    private:
        QFile file_;
        QDataStream in_;
    };

private:
    [[noreturn]] void fail() const;

    const QList<qsizetype> kept_;
    QTemporaryFile file_;
    QString path_;
    QDataStream out_;
};

} // namespace qr
