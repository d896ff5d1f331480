#pragma once

#include <QString>

// The floor of the PDF rendering: a bare QPdfWriter program that paints `pages` report-like pages
// (A4 landscape at 300 dpi, a bold title, then lines of ten short texts in 8 pt DejaVu Sans, as
// many lines as a page of the report holds) without the kit: no query, no formatting, no eliding,
// no groups. Returns the milliseconds it took, or -1 when the file cannot be written.
namespace bench {

qint64 paintFloorPdf(int pages, const QString& path);

} // namespace bench
