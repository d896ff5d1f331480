#pragma once

#include "qr/GroupEngine.h"
#include "qr/ReportDefinition.h"
#include "qr/RowSink.h"
#include "qr/ValueFormatter.h"

#include <QList>
#include <QSaveFile>
#include <QString>

#include <memory>

namespace qr {

// Writes a report's rows to a CSV file as they arrive: UTF-8 with a byte-order mark, ';' between
// fields, CRLF line ends, quoting as RFC 4180 does (with ';' for ','), the column labels first,
// the values in the pt-BR form of their columns. The rows come through the report's group engine
// (its detail events), as they do for the pages. The file is written beside the target and takes
// its place only when `end` succeeds.
class CsvWriter : public RowSink, private GroupEvents {
public:
    CsvWriter(ReportDefinition report, QString targetPath);
    ~CsvWriter() override;

    void begin(const QStringList& fields) override;
    void row(const QVariantList& values) override;
    void end() override;

    // One field as it goes into the file.
    static QString quoted(const QString& field);

private:
    void groupStarted(qsizetype, const QString&) override {}
    void detail(const QVariantList& values) override;
    void groupEnded(qsizetype, const QString&, const QList<Amount>&) override {}
    void noRows() override {}
    void grandTotal(const QList<Amount>&) override {}

    // The one place a value becomes a cell.
    QString cell(const QVariant& value, FieldFormat format) const;
    void writeLine(const QStringList& cells);
    [[noreturn]] void fail() const;

    ReportDefinition report_;
    QSaveFile file_;
    ValueFormatter formatter_;
    std::unique_ptr<GroupEngine> engine_;
};

} // namespace qr
