#pragma once

#include "qr/ReportDefinition.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The floor of the PDF export: the plainest program that paints the same rows on the same pages.
// It runs the report's query with QSqlQuery (the values bound by name), turns each value into
// its text with QLocale and paints it with QPainter::drawText on a QPdfWriter: the same paper,
// margins, resolution, fonts, line heights, column boxes, page header, group headers, subtotals
// and rules as the report, so the same texts fall on the same pages. It is told the page count
// for "Página X de Y" rather than laying the rows out first, and assumes what holds for the
// sample (one level of groups, texts that fit their boxes, columns that fit the page).
namespace bench {

struct FloorReport {
    qr::ReportDefinition report;
    QString sql;
    QVariantMap values; // by placeholder name, without the colon
    QStringList filterEntries;
    QString printedAt; // dd/MM/yyyy HH:mm
    int pageTotal = 0;
};

struct FloorResult {
    qint64 ms = -1; // -1: the query or the file failed
    int pages = 0;
    qint64 rows = 0;
    QString error;
};

FloorResult paintFloorPdf(const FloorReport& input, QSqlDatabase& database, const QString& path);

} // namespace bench
