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
    QString formula{}; // without "=", empty for a value
};

// How a sheet prints, as its XML says.
struct XlsxPageSetup {
    QString orientation;    // "landscape", "portrait", empty when not said
    int paperSize = 0;      // 9 is A4
    bool fitToPage = false; // the sheet's properties ask for a fit
    int fitToWidth = 1;     // pages wide, when fitting (1 when not said)
    int fitToHeight = 1;    // pages high, 0 for as many as it takes
    QString footer;         // the odd pages' footer, codes and all ("&CPágina &P de &N")
    QString printTitles;    // the rows repeated on every page ("Planilha1!$1:$6")
};

struct XlsxSheet {
    QString name;
    QMap<QString, XlsxCell> cells; // by reference ("A1")
    qint64 lastRow = 0;            // from 1
    QString frozenAt;              // the first cell below and right of the frozen panes
    QString autoFilter;            // its range ("A5:D12")
    QList<double> widths;          // of the columns given a width, in order
    XlsxPageSetup page{};
};

// The sheets of an XLSX file, unzipped (the `unzip` command) and read with QXmlStreamReader;
// `error` tells what failed when the list is empty. Keeps every cell: for small files.
QList<XlsxSheet> readXlsx(const QString& path, QString* error);

// The sheet names and their row counts alone, for files too large to keep.
QList<QPair<QString, qint64>> xlsxRowCounts(const QString& path, QString* error);

} // namespace qrtest
