#pragma once

#include "qr/CsvBuffer.h"
#include "qr/GroupColumns.h"
#include "qr/GroupEngine.h"
#include "qr/ReportDefinition.h"
#include "qr/RowSink.h"
#include "qr/ValueFormatter.h"

#include <QList>
#include <QSaveFile>
#include <QString>

#include <memory>
#include <vector>

namespace qr {

// Writes a report's rows to a CSV file as they arrive: UTF-8 with a byte-order mark, ';' between
// fields, CRLF line ends, the column labels first, the values in the pt-BR form of their
// columns. The rows come through the report's group engine (its detail events), as they do for
// the pages. Every row starts with its groups' columns (the code and the name of each open group,
// outermost first), so that a row stands alone in a spreadsheet. A text cell is written as data,
// never as a formula, and fields are quoted, by the rules of CsvRules; amounts and dates are
// written as they are. The file is written beside the target and takes its place only when `end`
// succeeds.
//
// The rows are written straight into a buffer of UTF-8 bytes, each value read once in the way its
// type allows (a text, a double, a whole number, an ISO date); a value of any other type goes
// through the formatter. The file gets the buffer in large pieces.
class CsvWriter : public RowSink, private GroupEvents {
public:
    CsvWriter(ReportDefinition report, QString targetPath);
    ~CsvWriter() override;

    // The cells the file would hold for `rows` (values of `fields`), a line each, separated by
    // tabs instead of ';' and with neither the byte-order mark nor the labels: rows copied for
    // a spreadsheet's paste, their amounts and dates as the file writes them.
    static QString rowsAsText(const ReportDefinition& report, const QStringList& fields,
                              const std::vector<QVariantList>& rows);

    void begin(const QStringList& fields) override;
    void row(const QVariantList& values) override;
    void end() override;

private:
    // Into `text` in place of a file.
    CsvWriter(ReportDefinition report, QByteArray& text);

    void detail(const QVariantList& values) override;
    void groupEnded(qsizetype, const QString&, const QList<Amount>&) override {}
    void noRows() override {}
    void grandTotal(const QList<Amount>&) override {}

    void groupStarted(qsizetype, const QString&) override { groupsChanged_ = true; }
    // The one place a value becomes a cell.
    void cell(const QVariant& value, FieldFormat format);
    // The formatter's text of a value no fast way takes.
    void formattedCell(const QVariant& value, FieldFormat format);
    // A line of texts (the labels).
    void writeLine(const QStringList& texts);
    // Hands the buffer to the file once it holds a large piece, or at once when `all`.
    void flush(bool all);
    [[noreturn]] void fail() const;

    // The bytes of the groups' cells for the groups open now, ';' between them.
    QByteArray groupCells() const;

    ReportDefinition report_;
    QSaveFile file_;
    QByteArray* text_ = nullptr; // the lines go here when there is no file
    GroupColumns groupColumns_;
    ValueFormatter formatter_;
    std::unique_ptr<GroupEngine> engine_;
    // Per column: where its value is in a row, and its format.
    QList<qsizetype> columnFields_;
    QList<FieldFormat> columnFormats_;
    CsvBuffer buffer_;
    // The groups' cells of the rows, made again only when a group opens.
    QByteArray groupBytes_;
    bool groupsChanged_ = true;
};

} // namespace qr
