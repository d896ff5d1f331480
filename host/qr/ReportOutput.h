#pragma once

#include "qr/ReportRequest.h"

#include <QString>

class QPrinter;
class QWidget;

namespace qr {

// The ways a report comes out, each running the query once. Print and the exports run with a
// progress dialog over `parent` and return true when the report came out whole and false when the
// user cancelled; a failure (the query, the database, a file) raises ReportError with its reason.
// The preview is a window of its own that runs the report while it shows its pages.
class ReportOutput {
public:
    // Paints the report on a printer set up by the caller: a print preview's, or a real one.
    static bool paint(const ReportRequest& request, QPrinter& printer, QWidget* parent);
    // Opens the report's preview (ReportPreview) for the screen `parent` and returns at once,
    // true; the preview tells how its run ends.
    static bool preview(const ReportRequest& request, QWidget* parent);
    // The print dialog, then the report on the printer chosen.
    static bool print(const ReportRequest& request, QWidget* parent);
    static bool exportPdf(const ReportRequest& request, const QString& path, QWidget* parent);
    static bool exportCsv(const ReportRequest& request, const QString& path, QWidget* parent);
    static bool exportXlsx(const ReportRequest& request, const QString& path, QWidget* parent);

    // The report's page on a printer (A4 in its orientation, the margins every output has), set
    // before the user sees its dialog.
    static void orient(QPrinter& printer, const ReportDefinition& report);
};

} // namespace qr
