#pragma once

#include "qr/GroupEngine.h"
#include "qr/ReportDefinition.h"
#include "qr/RowSink.h"
#include "qr/ValueFormatter.h"
#include "qr/XlsxWorkbook.h"

#include <QStringList>

#include <memory>

namespace qr {

// A report's rows into a spreadsheet file (XlsxWorkbook) as they arrive: each row's cells typed by
// their columns, each group's rows followed by its subtotal row ("Subtotal Empresa: 01"), "Total
// geral" at the end. Sums are written as numbers, not formulas: they stay what the report added,
// whatever is filtered or sorted in the sheet afterwards. A value a column cannot read (a text in
// a money column, a date before 1900) is written as the text the page prints. The file takes the
// target's place only when `end` succeeds; a cancelled or failed run leaves nothing behind.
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

    void writeValue(qsizetype column, const QVariant& value);
    void writeSums(const QString& label, const QStringList& summed, const QList<Amount>& sums);

    ReportDefinition report_;
    QStringList filterEntries_;
    QString targetPath_;
    qint64 rowsPerSheet_;
    ValueFormatter formatter_;
    std::unique_ptr<XlsxWorkbook> workbook_;
    std::unique_ptr<GroupEngine> engine_;
};

} // namespace qr
