#pragma once

#include "qr/GroupColumns.h"
#include "qr/GroupEngine.h"
#include "qr/ReportDefinition.h"
#include "qr/RowSink.h"
#include "qr/SubtotalSpool.h"
#include "qr/ValueFormatter.h"
#include "qr/XlsxWorkbook.h"

#include <QStringList>

#include <memory>

namespace qr {

// A report's rows into a spreadsheet file (XlsxWorkbook) as they arrive, each row standing alone
// as the CSV's do: its groups' code and name columns first (GroupColumns), then its cells typed
// by their columns. The rows of data sit together under the labels and the autofilter, so that
// sorting or filtering them never mixes in a sum; after them and a blank row come the subtotal
// rows, in the order the groups closed, each with its groups' cells and the sums the report
// added ("Subtotal Centro de Custo" beside "0100", "Administrativo"; "Subtotal Empresa: 01" for
// a group whose field is a column of the report), and "Total geral", whose cells add the rows of
// data a filter shows (SUBTOTAL) and hold the report's totals until a filter changes them. A value
// a column cannot read (a text in a money column, a date before 1900) is written as the text the
// page prints. The file takes the target's place only when `end` succeeds; a cancelled or failed
// run leaves nothing behind.
class XlsxExport : public RowSink, private GroupEvents {
public:
    XlsxExport(ReportDefinition report, QStringList filterEntries, QString targetPath,
               qint64 rowsPerSheet = XlsxWorkbook::kRowsPerSheet);
    ~XlsxExport() override;
    XlsxExport(const XlsxExport&) = delete;
    XlsxExport& operator=(const XlsxExport&) = delete;

    void begin(const QStringList& fields) override;
    void row(const QVariantList& values) override;
    void end() override;

private:
    void groupStarted(qsizetype level, const QString& shown) override;
    void detail(const QVariantList& values) override;
    void groupEnded(qsizetype level, const QString& shown, const QList<Amount>& sums) override;
    void noRows() override;
    void grandTotal(const QList<Amount>& sums) override;

    // The sheet's columns: the groups' cells, then the report's.
    QList<ReportColumn> sheetColumns() const;
    void writeValue(qsizetype column, const QVariant& value);
    void writeSubtotals();
    // A total row: its groups' cells, its label, the sums of `summed` under their columns; with
    // `ofData`, sums that add the rows of data a filter shows.
    void writeSums(const SubtotalSpool::Row& row, const QStringList& summed, bool ofData);
    QList<double> numbersOf(const QList<Amount>& sums) const;

    ReportDefinition report_;
    QStringList filterEntries_;
    QString targetPath_;
    qint64 rowsPerSheet_;
    ValueFormatter formatter_;
    GroupColumns groupColumns_;
    std::unique_ptr<XlsxWorkbook> workbook_;
    std::unique_ptr<GroupEngine> engine_;
    std::unique_ptr<SubtotalSpool> subtotals_;
    // The groups' cells of the rows, made again only when a group opens.
    QStringList groupTexts_;
    bool groupsChanged_ = true;
};

} // namespace qr
