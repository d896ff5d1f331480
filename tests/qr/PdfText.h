#pragma once

#include <QString>
#include <QStringList>

namespace qrtest {

// The text of a PDF file as pdftotext lays it out, one entry per page, or an error description
// starting with "pdftotext:" when the file cannot be read.
QStringList pdfPages(const QString& path);
// Pages `first` to `last` (from 1) only: reading thousands of pages back takes a while.
QStringList pdfPages(const QString& path, int first, int last);
// Every word of the file with its box, as pdftotext -bbox gives them, page by page: lines
// `<word xMin=".." yMin=".." xMax=".." yMax="..">text</word>` and one "page" line per page.
QStringList pdfWordBoxes(const QString& path);
// The page count pdfinfo reads from the file, -1 when it cannot.
int pdfPageCount(const QString& path);

// What pdfinfo says is wrong with the file (its error output, or how it failed), empty when it
// reads the file without a word.
QString pdfProblems(const QString& path);
// The file's bookmarks as pdftohtml reads them: "<two blanks a level>title -> page", in order;
// one entry starting with "pdftohtml:" when it cannot read them.
QStringList pdfOutline(const QString& path);

// The first line of `page` holding every one of `parts`, empty when none does.
QString lineWith(const QString& page, const QStringList& parts);

} // namespace qrtest
