#pragma once

#include "qr/GroupEngine.h"

#include <QList>
#include <QMutex>
#include <QTemporaryFile>

namespace qr {

// Where each page of a report starts, kept in a temporary file of its own beside the rows'
// spool: memory holds one place in that file per page (8 bytes), whatever the groups' state
// each start carries. One thread adds pages; any thread reads them, each read on a handle of
// its own. The file goes with the index.
class PageIndex {
public:
    struct Start {
        qint64 offset = 0;      // the spool's place of the row the page started in
        bool finishing = false; // started after the last row, in the closing totals
        GroupEngine::State state;
    };

    PageIndex();
    PageIndex(const PageIndex&) = delete;
    PageIndex& operator=(const PageIndex&) = delete;

    // The adding side. Each raises ReportError when the file cannot be made or written.
    void open();
    void append(const Start& start);
    // What is appended reaches the file.
    void flush();
    // The pages flushed are counted, for the readers.
    void publish();

    // Any thread: the pages published so far.
    int size() const;
    // Page `number` (from 1, at most size()); raises ReportError when it cannot be read.
    Start at(int number) const;

private:
    [[noreturn]] void fail(const QFileDevice& file) const;
    [[noreturn]] void failReading() const;

    QTemporaryFile file_;
    QString path_;
    QDataStream out_;
    QList<qint64> pending_; // appended, not flushed
    mutable QMutex mutex_;
    QList<qint64> places_; // of each page's record, flushed
};

} // namespace qr
