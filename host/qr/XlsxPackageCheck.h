#pragma once

#include <QList>
#include <QString>

namespace qr {

// Reads back a spreadsheet package (a zip file) that libxlsxwriter wrote, since the library does
// not check its own writes: under a full disk or a limit on the size of a file it can close a
// package that is cut short, or a well-formed one whose sheets lack their last rows (its
// temporary file of rows was cut), and answer that all went well.
//
// The package is whole when its end record and central directory are where the file's size (as
// the system sees it) puts them, every entry's local header matches its directory entry and its
// data inflate to the size and CRC-32 the directory gives, and each sheet's rows end with the row
// the workbook wrote last, closed. Memory stays flat whatever the size: the entries are read in
// chunks.
class XlsxPackageCheck {
public:
    // `lastRows`: for each sheet in order, the number (from 1) of the last row given a cell.
    XlsxPackageCheck(QString path, QList<qint64> lastRows);

    // Empty when the package is whole, else what is wrong with it (for the log of a developer,
    // not for the operator).
    QString fault() const;

private:
    QString path_;
    QList<qint64> lastRows_;
};

} // namespace qr
