#pragma once

#include "qr/ReportDefinition.h"
#include "qr/RowSink.h"
#include "qr/ValueFormatter.h"

#include <QList>
#include <QSaveFile>
#include <QString>

namespace qr {

// Writes a report's rows to a CSV file as they arrive: UTF-8 with a byte-order mark, ';' between
// fields, CRLF line ends, quoting as RFC 4180 does (with ';' for ','), the column labels first,
// the values in the pt-BR form of their columns. The file is written beside the target and takes
// its place only when `end` succeeds.
class CsvWriter : public RowSink {
public:
    CsvWriter(ReportDefinition report, QString targetPath);

    void begin(const QStringList& fields) override;
    void row(const QVariantList& values) override;
    void end() override;

    // One field as it goes into the file.
    static QString quoted(const QString& field);

private:
    void writeLine(const QStringList& fields);
    [[noreturn]] void fail() const;

    ReportDefinition report_;
    QSaveFile file_;
    ValueFormatter formatter_;
    QList<qsizetype> columnFields_;
};

} // namespace qr
