#pragma once

#include "qr/FileBeside.h"
#include "qr/ReportDefinition.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace qr {

// A report's spreadsheet, written row by row through libxlsxwriter in its constant-memory mode,
// so a million rows take no more memory than ten. Every sheet starts with the same block: the
// title, the filter lines, a blank row and the column labels, frozen. The rows of data follow
// the labels, and the autofilter covers the labels and those rows alone; the total rows come
// after them and a blank row (`endData`), where filtering or sorting the data cannot catch them.
// Each column is as wide as its label and the longest text or number of its rows. A sheet that
// reaches the format's last row goes on in the next ("Planilha2", ...), which starts with the
// block again. Sheets print on A4 in landscape, one page wide, the heading block repeated on every
// page and "Página N de M" at the foot.
//
// Cells take the format of their column: texts as text ("05" stays "05"), dates shown dd/mm/aaaa,
// money with two decimals and integers, both with thousands grouping. Total rows are bold.
//
// The file is written beside the target and takes its place only in `commit`, once it has been
// read back whole (XlsxPackageCheck); a workbook destroyed before that, or whose file came out
// incomplete, leaves nothing behind and the target as it was.
class XlsxWorkbook {
public:
    enum class RowKind { Detail, Total };
    // Whether a text counts in its column's width, or runs on over the empty cells beside it
    // (a long label).
    enum class Width { Fits, RunsOn };

    // The rows of a sheet, the heading block's included: the format's limit.
    static constexpr qint64 kRowsPerSheet = 1048576;

    // `rowsPerSheet` is for tests, which would not write a million rows to see a sheet fill.
    XlsxWorkbook(const QString& targetPath, QString title, QStringList filterLines,
                 QList<ReportColumn> columns, qint64 rowsPerSheet = kRowsPerSheet);
    ~XlsxWorkbook();
    XlsxWorkbook(const XlsxWorkbook&) = delete;
    XlsxWorkbook& operator=(const XlsxWorkbook&) = delete;

    // A new row below the last; its cells follow, each column at most once, in any order.
    void startRow(RowKind kind);
    void writeText(qsizetype column, const QString& text, Width width = Width::Fits);
    void writeNumber(qsizetype column, double value);
    // A date from 1900 to 9999 as a date; any other as its dd/mm/yyyy text.
    void writeDate(qsizetype column, const QDate& date);
    // The rows of data end here: the autofilter takes the labels and the rows of data of this
    // sheet; a blank row follows. Only total rows come after.
    void endData();
    // In a total row after `endData`: SUBTOTAL(9, ...) of the column's rows of data on every
    // sheet, which adds the rows a filter shows, stored with `value`, what the report added.
    void writeTotalOfData(qsizetype column, double value);

    // Writes the file and puts it in place of the target.
    void commit();

    int sheetCount() const { return sheets_; }

private:
    struct Formats {
        lxw_format* title = nullptr;
        QList<lxw_format*> heading; // by column
        QList<lxw_format*> detail;  // by column
        QList<lxw_format*> total;   // by column
        QHash<QString, lxw_format*> byLook;
    };

    void openWorkbook();
    void makeFormats();
    lxw_format* cellFormat(const ReportColumn& column, bool bold);
    void startSheet();
    QString sheetName() const;
    void setUpPage();
    void finishSheet();
    void setAutoFilter();
    void measure(qsizetype column, double characters);
    lxw_format* formatOf(qsizetype column) const;
    void check(int error) const;
    void written(int error);
    [[noreturn]] void failIncomplete(int systemError) const;
    [[noreturn]] void failWriting(int systemError, int libraryError) const;
    [[noreturn]] void fail(const QString& reason) const;

    FileBeside file_;
    QString title_;
    QStringList filterLines_;
    QList<ReportColumn> columns_;
    qint64 rowsPerSheet_;
    lxw_workbook* workbook_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    Formats formats_;
    int sheets_ = 0;
    qint64 row_ = -1; // in the current sheet
    qint64 headingRow_ = 0;
    QList<qint64> lastRows_; // by sheet: the number (from 1) of the last row given a cell
    RowKind kind_ = RowKind::Detail;
    // The rows of data: on this sheet, the last one (the labels' row while none), and where
    // they stand on each sheet that has some.
    qint64 lastDataRow_ = 0;
    bool dataEnded_ = false;
    bool filtered_ = false; // this sheet has its autofilter
    struct DataRows {
        QString sheet;
        qint64 first = 0; // from 0
        qint64 last = 0;
    };
    QList<DataRows> dataRows_;
    QList<double> widths_; // by column, in characters: the widest text or number so far
};

} // namespace qr
