#pragma once

#include "qr/ReportDefinition.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace qr {

// A report's spreadsheet, written row by row through libxlsxwriter in its constant-memory mode,
// so a million rows take no more memory than ten. Every sheet starts with the same block: the
// title, the filter lines, a blank row and the column labels, frozen and under an autofilter,
// the columns as wide as the report's (a character for each 1.85 mm, a digit's width at 96 dpi).
// A sheet that reaches the format's last row goes on in the next ("Planilha2", ...), which starts
// with the block again.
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
    void writeText(qsizetype column, const QString& text);
    void writeNumber(qsizetype column, double value);
    // A date from 1900 to 9999 as a date; any other as its dd/mm/yyyy text.
    void writeDate(qsizetype column, const QDate& date);

    // Writes the file and puts it in place of the target.
    void commit();

    int sheetCount() const { return sheets_; }

private:
    struct Formats {
        lxw_format* title = nullptr;
        lxw_format* heading = nullptr;
        QList<lxw_format*> detail; // by column
        QList<lxw_format*> total;  // by column
        QHash<QString, lxw_format*> byLook;
    };

    void openWorkbook();
    void makeFormats();
    lxw_format* cellFormat(FieldFormat format, bool bold);
    void startSheet();
    void finishSheet();
    lxw_format* formatOf(qsizetype column) const;
    void check(int error) const;
    void written(int error);
    [[noreturn]] void failIncomplete(int systemError) const;
    [[noreturn]] void failWriting(int systemError, int libraryError) const;
    [[noreturn]] void fail(const QString& reason) const;

    QString targetPath_;
    QString title_;
    QStringList filterLines_;
    QList<ReportColumn> columns_;
    qint64 rowsPerSheet_;
    QTemporaryFile file_;
    lxw_workbook* workbook_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    Formats formats_;
    int sheets_ = 0;
    qint64 row_ = -1; // in the current sheet
    qint64 headingRow_ = 0;
    QList<qint64> lastRows_; // by sheet: the number (from 1) of the last row given a cell
    RowKind kind_ = RowKind::Detail;
};

} // namespace qr
