#pragma once

#include <QDataStream>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

namespace qr {

// The subtotal rows of a spreadsheet, kept in a temporary file of their own until the rows of
// data have all been written and they can follow them: what memory holds does not grow with
// the number of groups. Each row is the group's level, its label, its groups' cells and its
// sums by column.
class SubtotalSpool {
public:
    struct Row {
        qint32 level = 0;
        QString label;
        QStringList cells;       // the groups' cells, empty for a group inside this one
        QList<double> sums;      // by column
        bool shortLabel = false; // the cells name the group, the label does not
    };

    // `targetPath` names the export in a failure: "Não foi possível gravar o arquivo ...".
    explicit SubtotalSpool(QString targetPath);

    void append(const Row& row);
    // From the first row again; then `next` gives each in turn, false after the last.
    void rewind();
    bool next(Row& row);

private:
    [[noreturn]] void fail() const;

    QString targetPath_;
    QTemporaryFile file_;
    QDataStream stream_;
    qint64 count_ = 0;
    qint64 read_ = 0;
};

} // namespace qr
