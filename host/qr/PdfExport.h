#pragma once

#include "qr/ReportDefinition.h"
#include "qr/ReportDocument.h"
#include "qr/RowSink.h"

#include <QDateTime>
#include <QStringList>

#include <memory>

class QPdfWriter;

namespace qr {

class PdfFile;

// A report painted into a PDF file, its groups as the file's bookmarks: the rows are laid out as
// they arrive and kept in a spool (ReportDocument), then every page is painted with "Página X de
// Y", on several threads at once where the processors and the page count allow (ParallelPdf),
// the pages written in order. The file is written beside the target and takes its place only
// when `end` succeeds; a cancelled or failed run leaves the target as it was.
class PdfExport : public RowSink {
public:
    PdfExport(ReportDefinition report, QStringList filterEntries, QString targetPath,
              QDateTime printedAt = QDateTime::currentDateTime());
    ~PdfExport() override;
    PdfExport(const PdfExport&) = delete;
    PdfExport& operator=(const PdfExport&) = delete;

    // The threads the pages may be painted on: 1 paints them on the run's thread alone. By
    // default, one for each processor this process may run on (at most ParallelPdf's bound).
    void setPaintThreads(int threads) { paintThreads_ = threads; }

    void begin(const QStringList& fields) override;
    void row(const QVariantList& values) override;
    void end() override;

    int pageCount() const;

private:
    void prepare(QPdfWriter& writer) const;
    void paint();

    const ReportDefinition report_;
    const QString targetPath_;
    ReportDocument document_;
    std::unique_ptr<PdfFile> file_;
    int paintThreads_;
    bool painted_ = false;
};

} // namespace qr
