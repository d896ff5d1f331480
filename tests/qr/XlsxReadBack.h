#pragma once

#include <QList>
#include <QMap>
#include <QString>

namespace qrtest {

// One cell as the sheet's XML holds it: its type ("n" for a number, "inlineStr", "s", "b", ...),
// its text or number as written, and what its style says.
struct XlsxCell {
    QString type;
    QString value;
    QString numberFormat; // the format code, built-in ones by their code ("@", "#,##0.00")
    bool bold = false;
};

struct XlsxSheet {
    QString name;
    QMap<QString, XlsxCell> cells; // by reference ("A1")
    qint64 lastRow = 0;            // from 1
    QString frozenAt;              // the first cell below and right of the frozen panes
    QString autoFilter;            // its range ("A5:D12")
    QList<double> widths;          // of the columns given a width, in order
};

// The sheets of an XLSX file, unzipped (the `unzip` command) and read with QXmlStreamReader;
// `error` tells what failed when the list is empty. Keeps every cell: for small files.
QList<XlsxSheet> readXlsx(const QString& path, QString* error);

// The sheet names and their row counts alone, for files too large to keep.
QList<QPair<QString, qint64>> xlsxRowCounts(const QString& path, QString* error);

} // namespace qrtest
