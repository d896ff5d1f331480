/*
 * Turns a flat, ordered list of bookmarks into linked outline items and writes them after the
 * file's last byte. append() reads what it needs through PdfObjectIndex, treeOf() works out the
 * links between bookmarks by list position, and UpdateWriter buffers the text while noting the
 * byte offset of each object. Object numbers are settled before anything is written: the outline
 * root takes the index's size(), the items follow in list order, and the new catalog comes last.
 * The objects must be written in that same order, because the cross-reference table is one run
 * whose entries carry no numbers.
 */
#include "qr/PdfOutlineUpdate.h"

#include "qr/PdfObjectIndex.h"
#include "qr/ReportError.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace qr {

namespace {

// What is gathered before it is written out.
constexpr qsizetype kWriteChunk = 1024 * 1024;

// Links are positions in the bookmark list, not object numbers; -1 means there is no such link.
struct Node {
    int parent = -1; // the bookmark above, -1 for the outline's root
    int prev = -1;
    int next = -1;
    int first = -1;
    int last = -1;
    // Counts bookmarks at all depths below this one, since a positive /Count stands for an item
    // shown expanded.
    int descendants = 0;
};

// Links the bookmarks in one pass. Levels 0, 1, 1, 0 give items 0 and 3 at the top, with item 0
// holding first 1, last 2 and two descendants.
std::vector<Node> treeOf(const QList<PdfOutlineUpdate::Bookmark>& bookmarks, int& topFirst,
                         int& topLast)
{
    std::vector<Node> nodes(static_cast<size_t>(bookmarks.size()));
    std::vector<int> path; // the open bookmarks, outermost first
    topFirst = topLast = -1;
    for (int i = 0; i < static_cast<int>(nodes.size()); ++i) {
        // A bookmark can sit at most one level below the one before it: levels 0, 3 are taken as
        // 0, 1. A negative level becomes 0.
        const int level = std::clamp(bookmarks[i].level, 0, static_cast<int>(path.size()));
        path.resize(static_cast<size_t>(level));
        Node& node = nodes[static_cast<size_t>(i)];
        node.parent = path.empty() ? -1 : path.back();
        // The outline's root has no Node, so its ends live in the caller's variables. The
        // references let one piece of code link both cases, and hold because nodes is never
        // resized here.
        int& last = node.parent < 0 ? topLast : nodes[static_cast<size_t>(node.parent)].last;
        int& first = node.parent < 0 ? topFirst : nodes[static_cast<size_t>(node.parent)].first;
        if (last >= 0) {
            node.prev = last;
            nodes[static_cast<size_t>(last)].next = i;
        } else {
            first = i;
        }
        last = i;
        // Runs before i joins the path, so a bookmark is not counted among its own descendants.
        for (const int above : path)
            ++nodes[static_cast<size_t>(above)].descendants;
        path.push_back(i);
    }
    return nodes;
}

QByteArray ref(int object)
{
    return QByteArray::number(object) + " 0 R";
}

// The catalog's entries without those the update gives anew.
QByteArray catalogEntries(const QByteArray& dictionary)
{
    // Drops the outer "<<" and ">>", which append() puts back around the merged entries. Latin-1
    // maps each byte to one character and back, so the remaining bytes survive the trip.
    QString body = QString::fromLatin1(dictionary.mid(2, dictionary.size() - 4));
    body.remove(QRegularExpression(QStringLiteral("/Outlines\\s+\\d+\\s+\\d+\\s+R")));
    body.remove(QRegularExpression(QStringLiteral("/PageMode\\s*/[A-Za-z]+")));
    return body.trimmed().toLatin1();
}

// at_ is the file position where pending_ will land, so at_ plus its size is the position of the
// next byte, written out or not. With a file of 1000 bytes and one newline pending, the next
// object is noted at 1001.
class UpdateWriter {
public:
    explicit UpdateWriter(QFile& file) : file_(file), at_(file.size()) {}

    void object(int number, const QByteArray& body)
    {
        // Taken before the text is added, so the offset points at the first digit of the object's
        // number.
        offsets_.push_back(at_ + pending_.size());
        pending_ += QByteArray::number(number) + " 0 obj\n" + body + "\nendobj\n";
        if (pending_.size() >= kWriteChunk)
            flush();
    }
    qint64 at() const { return at_ + pending_.size(); }
    void raw(const QByteArray& text) { pending_ += text; }
    const std::vector<qint64>& offsets() const { return offsets_; }

    void flush()
    {
        // Seeks each time because the index shares this device and may have moved its position
        // since the last flush.
        if (!file_.seek(at_) || file_.write(pending_) != pending_.size())
            throw ReportError(QStringLiteral("Não foi possível gravar os marcadores no arquivo "
                                             "PDF (%1).")
                                  .arg(file_.errorString()));
        at_ += pending_.size();
        pending_.clear();
    }

private:
    QFile& file_;
    qint64 at_;
    QByteArray pending_;
    std::vector<qint64> offsets_;
};

} // namespace

// Writes four hex digits per UTF-16 unit, so "A" gives <FEFF0041>. A character beyond 16 bits is
// two QChars and comes out as its surrogate pair. Hex also spares parentheses and backslashes any
// escaping.
QByteArray PdfOutlineUpdate::textString(const QString& text)
{
    QByteArray bytes("<FEFF");
    for (const QChar c : text)
        bytes += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return bytes + '>';
}

void PdfOutlineUpdate::append(QFile& file, const QList<Bookmark>& bookmarks)
{
    if (bookmarks.isEmpty())
        return;
    // The index, the pages and the catalog are read before the first write, so a file refused at
    // this stage is left as it was.
    const PdfObjectIndex index(file);
    const QList<PdfObjectIndex::Page> pages = index.pages();
    if (pages.isEmpty())
        throw ReportError(QStringLiteral("O arquivo PDF gravado não tem páginas."));
    const QByteArray catalog = catalogEntries(index.dictionary(index.root()));

    int topFirst = -1;
    int topLast = -1;
    const std::vector<Node> nodes = treeOf(bookmarks, topFirst, topLast);
    // With a size of 50 and three bookmarks, the root is 50, the items 51 to 53, the catalog 54
    // and the new /Size 55.
    const int root = index.size();
    const int firstItem = root + 1;
    const int newCatalog = firstItem + static_cast<int>(nodes.size());
    const auto item = [&](int i) {
        return ref(firstItem + i);
    };

    QHash<int, double> heights; // of the pages read, by object
    UpdateWriter writer(file);
    // Keeps the first object off the file's last line when that line has no line break.
    writer.raw("\n");
    writer.object(root, "<<\n/Type /Outlines\n/First " + item(topFirst) + "\n/Last " +
                            item(topLast) + "\n/Count " +
                            QByteArray::number(static_cast<int>(nodes.size())) + "\n>>");
    for (int i = 0; i < static_cast<int>(nodes.size()); ++i) {
        const Node& node = nodes[static_cast<size_t>(i)];
        const Bookmark& bookmark = bookmarks[i];
        // Page 0 or below goes to the first page. The check for an empty list above keeps the
        // clamp's bounds in order.
        const PdfObjectIndex::Page& page =
            pages[std::clamp<qsizetype>(bookmark.page, 1, pages.size()) - 1];
        auto height = heights.constFind(page.object);
        if (height == heights.cend())
            height = heights.insert(page.object, index.heightOf(page));
        // PDF measures upwards from the bottom edge: 100 points down a page 842 high is written as
        // 742.00. The result stays between 0 and the page's height.
        const double top = std::max(0.0, *height - std::max(0.0, bookmark.top));
        QByteArray body = "<<\n/Title " + textString(bookmark.title) + "\n/Parent " +
                          (node.parent < 0 ? ref(root) : item(node.parent)) + "\n/Dest [" +
                          ref(page.object) + " /XYZ null " + QByteArray::number(top, 'f', 2) +
                          " null]\n";
        if (node.prev >= 0)
            body += "/Prev " + item(node.prev) + "\n";
        if (node.next >= 0)
            body += "/Next " + item(node.next) + "\n";
        if (node.first >= 0)
            body += "/First " + item(node.first) + "\n/Last " + item(node.last) + "\n/Count " +
                    QByteArray::number(node.descendants) + "\n";
        writer.object(firstItem + i, body + ">>");
    }
    writer.object(newCatalog,
                  "<<\n" + catalog + "\n/Outlines " + ref(root) + "\n/PageMode /UseOutlines\n>>");

    const qint64 xref = writer.at();
    // One subsection starting at the root's number covers all the new objects, in the order their
    // offsets were noted.
    QByteArray table = "xref\n" + QByteArray::number(root) + ' ' +
                       QByteArray::number(static_cast<qsizetype>(writer.offsets().size())) + '\n';
    // An entry must be exactly 20 bytes, line end included, because readers find entries by
    // multiplication.
    for (const qint64 offset : writer.offsets())
        table += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n\r\n";
    writer.raw(table);
    QByteArray trailer = "trailer\n<<\n/Size " + QByteArray::number(newCatalog + 1) + "\n/Root " +
                         ref(newCatalog) + '\n';
    // Readers start from the newest trailer, so these entries are carried over as written.
    for (const QByteArray& kept : {QByteArray("Info"), QByteArray("ID")}) {
        const QByteArray value = index.trailerEntry(kept);
        if (!value.isEmpty())
            trailer += '/' + kept + ' ' + value + '\n';
    }
    trailer += "/Prev " + QByteArray::number(index.lastXref()) + "\n>>\nstartxref\n" +
               QByteArray::number(xref) + "\n%%EOF\n";
    writer.raw(trailer);
    writer.flush();
}

} // namespace qr
