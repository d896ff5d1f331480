#pragma once

#include <QByteArray>
#include <QList>

#include <vector>

class QIODevice;

namespace qr {

// The objects of a finished PDF file as its cross-reference tables give them (the last one, and
// those its /Prev entries lead back to): where each object starts, the trailer's entries, and the
// pages in order through the page tree. It reads the plain tables a PDF 1.4 writer makes (Qt's
// QPdfWriter), not cross-reference streams. The device is the caller's, open for reading, and
// must outlive the index. Raises ReportError when the file is not such a PDF.
class PdfObjectIndex {
public:
    struct Page {
        int object = 0;
        double height = 0.0; // of its media box (points), or the one it inherits until read
        bool read = false;   // its own dictionary read
    };

    explicit PdfObjectIndex(QIODevice& file);

    // Where the last cross-reference table starts.
    qint64 lastXref() const { return lastXref_; }
    // The trailer's /Size: the number a new object takes first.
    int size() const { return size_; }
    int root() const { return root_; }
    // A trailer entry as it is written ("1 0 R", "[<...> <...>]"), empty when there is none.
    QByteArray trailerEntry(const QByteArray& name) const;
    // The dictionary of object `number` ("<< ... >>" as written), for objects without a stream.
    QByteArray dictionary(int number) const;
    // Every page, in order.
    QList<Page> pages() const;
    // The height of a page's media box, in points.
    double heightOf(const Page& page) const;

private:
    [[noreturn]] static void fail(const QString& what);
    QByteArray readAt(qint64 offset, qint64 length) const;
    qint64 findStartXref() const;
    // One table and its trailer; the /Prev of that trailer, -1 when there is none.
    qint64 readSection(qint64 offset, bool last);
    void note(int number, qint64 offset);
    qint64 offsetOf(int number) const;
    void collectPages(int node, double inheritedHeight, int depth, QList<Page>& pages) const;

    QIODevice& file_;
    qint64 lastXref_ = 0;
    int size_ = 0;
    int root_ = 0;
    QByteArray trailer_;
    std::vector<qint64> offsets_; // by object number, of those in use (the newest), else -1
};

} // namespace qr
