#pragma once

#include <QList>
#include <QString>

class QFile;

namespace qr {

// Adds an outline (the bookmarks a PDF reader lists beside the pages) to a finished PDF file, as
// an incremental update appended to it: the outline's objects, a new catalog that names them and
// opens the document with them shown, a cross-reference table for the new objects and a trailer
// whose /Prev leads back to the file's own. Nothing already written changes. Titles are written
// in UTF-16 (with its byte-order mark), so any text survives.
class PdfOutlineUpdate {
public:
    struct Bookmark {
        int level = 0; // 0 for the outermost; a bookmark nests under the last one above its level
        QString title;
        int page = 1;     // from 1
        double top = 0.0; // points from the page's top edge
    };

    // Appends the outline to `file`, open for reading and writing; nothing when there are no
    // bookmarks. A bookmark past the file's last page goes to its last page. Raises ReportError
    // when the file is not a PDF it can read.
    static void append(QFile& file, const QList<Bookmark>& bookmarks);

    // A title as a PDF text string: hex, UTF-16BE after the byte-order mark.
    static QByteArray textString(const QString& text);
};

} // namespace qr
