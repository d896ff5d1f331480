#pragma once

#include "qr/ReportDefinition.h"
#include "qr/RowSink.h"

#include <QDateTime>
#include <QStringList>

#include <memory>

class QPdfWriter;

namespace qr {

class PdfFile;
class ReportRenderer;

// A report painted into a PDF file as its rows arrive, its groups as the file's bookmarks. The
// file is written beside the target and takes its place only when `end` succeeds; a cancelled or
// failed run leaves the target as it was.
class PdfExport : public RowSink {
public:
    PdfExport(ReportDefinition report, QStringList filterEntries, QString targetPath,
              QDateTime printedAt = QDateTime::currentDateTime());
    ~PdfExport() override;
    PdfExport(const PdfExport&) = delete;
    PdfExport& operator=(const PdfExport&) = delete;

    void begin(const QStringList& fields) override;
    void row(const QVariantList& values) override;
    void end() override;

    int pageCount() const;

private:
    ReportDefinition report_;
    QStringList filterEntries_;
    QDateTime printedAt_;
    QString targetPath_;
    // Destroyed in reverse: the painting ends before the writer, the writer before the file.
    std::unique_ptr<PdfFile> file_;
    std::unique_ptr<QPdfWriter> writer_;
    std::unique_ptr<ReportRenderer> renderer_;
};

} // namespace qr
