/*
 * Reads a written PDF back far enough to tell where its objects stand, what its last trailer says
 * and which pages it has. The constructor follows the cross-reference tables from the newest to
 * the oldest through /Prev, and the other methods then use the offsets gathered there. Even the
 * const methods move the position of the device they share with the caller, so whoever writes to
 * it must seek first. The device must outlive the index.
 */
#include "qr/PdfObjectIndex.h"

#include "qr/ReportError.h"

#include <QIODevice>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cctype>

namespace qr {

namespace {

constexpr qint64 kTailBytes = 2048;
constexpr qint64 kChunkBytes = 64 * 1024;
constexpr qint64 kFirstRead = 512;
// The longest object dictionary read (a page tree node of many thousand pages fits).
constexpr qint64 kLongestObject = 64 * 1024 * 1024;
// Also stops a page tree whose nodes lead back to themselves.
constexpr int kDeepestPageTree = 64;
// The height used when neither a page nor a node above it has a readable media box.
constexpr double kA4HeightPoints = 842.0;
// Places in the index of an object that no table has named yet, and of one a table frees.
constexpr qint64 kUnknown = -1;
// Kept apart from kUnknown so that an object freed by a newer table is not brought back by an
// older one. Both are negative, so a test for < 0 covers either.
constexpr qint64 kFree = -2;
// The most objects a file may have (the PDF 1.4 limit of an implementation: 8,388,607).
constexpr int kMostObjects = 8388607;

// The object an entry of a dictionary refers to ("/Pages 3 0 R"), 0 when it has none.
int referenceIn(const QByteArray& text, const char* name)
{
    const QRegularExpression reference(
        QStringLiteral("/%1\\s+(\\d+)\\s+\\d+\\s+R").arg(QLatin1String(name)));
    const QRegularExpressionMatch match = reference.match(QString::fromLatin1(text));
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// The height of a dictionary's media box, or the one it inherits.
double mediaBoxHeight(const QByteArray& text, double inherited)
{
    const qsizetype key = text.indexOf("/MediaBox");
    const qsizetype open = key < 0 ? -1 : text.indexOf('[', key);
    const qsizetype close = open < 0 ? -1 : text.indexOf(']', open);
    if (close < 0)
        return inherited;
    const QList<QByteArray> corners = text.mid(open + 1, close - open - 1).simplified().split(' ');
    bool bottomRead = false;
    bool topRead = false;
    const double bottom = corners.value(1).toDouble(&bottomRead);
    const double top = corners.value(3).toDouble(&topRead);
    // Top less bottom, since a box need not start at 0: "[0 10 595 852]" gives 842.
    return corners.size() == 4 && bottomRead && topRead ? top - bottom : inherited;
}

// "/Type /Pages", a node of the page tree (not "/Type /Page", a page).
bool isPageTree(const QByteArray& text)
{
    const qsizetype key = text.indexOf("/Type");
    if (key < 0)
        return false;
    qsizetype at = key + 5;
    while (at < text.size() && QByteArrayView(" \t\r\n").contains(text[at]))
        ++at;
    if (!text.mid(at, 6).startsWith("/Pages"))
        return false;
    const qsizetype after = at + 6;
    // A letter right after "/Pages" would make it a longer name.
    return after >= text.size() || !std::isalpha(static_cast<unsigned char>(text[after]));
}

// A number an entry of a dictionary holds ("/Size 28"), -1 when it has none.
qint64 numberIn(const QByteArray& text, const char* name)
{
    const QRegularExpression number(QStringLiteral("/%1\\s+(\\d+)").arg(QLatin1String(name)));
    const QRegularExpressionMatch match = number.match(QString::fromLatin1(text));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

} // namespace

PdfObjectIndex::PdfObjectIndex(QIODevice& file) : file_(file)
{
    lastXref_ = findStartXref();
    QSet<qint64> seen;
    // readSection returns the offset of the table before, or -1 when there is no /Prev, which ends
    // the loop. Tables that point at each other would never end it, hence the set of those seen.
    for (qint64 section = lastXref_; section >= 0;) {
        if (seen.contains(section))
            fail(QStringLiteral("as tabelas de referências cruzadas formam um ciclo"));
        seen.insert(section);
        section = readSection(section, section == lastXref_);
    }
    if (root_ <= 0 || offsetOf(root_) < 0)
        fail(QStringLiteral("falta o catálogo do documento"));
}

void PdfObjectIndex::fail(const QString& what)
{
    throw ReportError(
        QStringLiteral("O arquivo PDF gravado não pôde ser lido de volta: %1.").arg(what));
}

QByteArray PdfObjectIndex::readAt(qint64 offset, qint64 length) const
{
    if (!file_.seek(offset))
        fail(QStringLiteral("a posição %1 não existe").arg(offset));
    return file_.read(length);
}

qint64 PdfObjectIndex::findStartXref() const
{
    const qint64 end = file_.size();
    const qint64 from = std::max<qint64>(0, end - kTailBytes);
    const QByteArray tail = readAt(from, end - from);
    const qsizetype at = tail.lastIndexOf("startxref");
    if (at < 0)
        fail(QStringLiteral("falta \"startxref\" no fim do arquivo"));
    bool read = false;
    const qint64 offset =
        tail.mid(at + 9).trimmed().split('\n').value(0).trimmed().toLongLong(&read);
    if (!read || offset <= 0 || offset >= end)
        fail(QStringLiteral("\"startxref\" não aponta para dentro do arquivo"));
    return offset;
}

qint64 PdfObjectIndex::readSection(qint64 offset, bool last)
{
    // Only the plain table form is read; a cross-reference stream starts with an object header and
    // is refused here.
    if (!file_.seek(offset) || file_.readLine(64).trimmed() != "xref")
        fail(QStringLiteral("a tabela de referências cruzadas em %1 não é uma tabela simples")
                 .arg(offset));
    for (;;) {
        const QByteArray line = file_.readLine(256).trimmed();
        if (line.startsWith("trailer"))
            break;
        const QList<QByteArray> header = line.simplified().split(' ');
        bool firstRead = false;
        bool countRead = false;
        const int first = header.value(0).toInt(&firstRead);
        const int count = header.value(1).toInt(&countRead);
        if (header.size() != 2 || !firstRead || !countRead || first < 0 || count < 0)
            fail(QStringLiteral("a tabela de referências cruzadas em %1 está malformada")
                     .arg(offset));
        for (int i = 0; i < count; ++i) {
            // Entries have a fixed width of 20 bytes: in "0000000015 00000 n " the first ten are
            // the offset and the one at index 17 tells used from free.
            const QByteArray entry = file_.read(20);
            if (entry.size() != 20 || (entry[17] != 'n' && entry[17] != 'f'))
                fail(QStringLiteral("uma entrada da tabela em %1 está malformada").arg(offset));
            note(first + i, entry[17] == 'n' ? entry.left(10).toLongLong() : kFree);
        }
    }
    QByteArray trailer;
    while (!file_.atEnd() && !trailer.contains("startxref")) {
        // A chunk may run far past the trailer; what follows "startxref" is cut off below, and the
        // next table is sought by its own offset.
        trailer += file_.read(kChunkBytes);
        if (trailer.size() > kLongestObject)
            fail(QStringLiteral("o trailer não termina"));
    }
    trailer.truncate(trailer.indexOf("startxref"));
    // Only the newest trailer describes the file as it stands; older ones are read just for their
    // /Prev.
    if (last) {
        trailer_ = trailer;
        root_ = referenceIn(trailer, "Root");
        const qint64 size = numberIn(trailer, "Size");
        if (size <= 0 || size > kMostObjects)
            fail(QStringLiteral("o trailer não diz o número de objetos"));
        size_ = static_cast<int>(size);
    }
    return numberIn(trailer, "Prev");
}

// The newest table read first: an object already noted keeps its place.
void PdfObjectIndex::note(int number, qint64 offset)
{
    // Checked before the resize, so a wild number in a table can't claim a huge amount of memory.
    if (number >= kMostObjects)
        fail(QStringLiteral("a tabela tem objetos demais"));
    if (static_cast<size_t>(number) >= offsets_.size())
        offsets_.resize(static_cast<size_t>(number) + 1, kUnknown);
    if (offsets_[static_cast<size_t>(number)] == kUnknown)
        offsets_[static_cast<size_t>(number)] = offset;
}

qint64 PdfObjectIndex::offsetOf(int number) const
{
    // Negative for a number outside the tables, one that no table names and a freed one alike.
    if (number < 0 || static_cast<size_t>(number) >= offsets_.size())
        return -1;
    return offsets_[static_cast<size_t>(number)];
}

// Gives the value as raw text, either a reference such as "2 0 R" or an array with its brackets,
// and an empty result for a missing entry or another kind of value. An array ends at its first
// "]", so a nested one would be cut short.
QByteArray PdfObjectIndex::trailerEntry(const QByteArray& name) const
{
    const QRegularExpression entry(
        QStringLiteral("/%1\\s*(\\d+\\s+\\d+\\s+R|\\[[^\\]]*\\])").arg(QLatin1String(name)));
    const QRegularExpressionMatch match = entry.match(QString::fromLatin1(trailer_));
    return match.hasMatch() ? match.captured(1).toLatin1() : QByteArray();
}

QByteArray PdfObjectIndex::dictionary(int number) const
{
    const qint64 where = offsetOf(number);
    if (where < 0)
        fail(QStringLiteral("o objeto %1 não está nas tabelas").arg(number));
    if (!file_.seek(where))
        fail(QStringLiteral("o objeto %1 está fora do arquivo").arg(number));
    // Most objects are short (a page's few hundred bytes): read a little, more when needed.
    QByteArray text;
    qint64 chunk = kFirstRead;
    while (!text.contains("endobj")) {
        const QByteArray read = file_.read(chunk);
        if (read.isEmpty() || text.size() > kLongestObject)
            fail(QStringLiteral("o objeto %1 não termina").arg(number));
        text += read;
        // Reads grow from 512 bytes by doubling up to 64 KiB, which keeps a long object from
        // taking many small reads.
        chunk = std::min(chunk * 2, kChunkBytes);
    }
    text.truncate(text.indexOf("endobj"));
    // The space matters: without it, object 123 would pass for object 12.
    const QByteArray head = QByteArray::number(number) + ' ';
    const qsizetype obj = text.indexOf("obj");
    if (!text.startsWith(head) || obj < 0)
        fail(QStringLiteral("o objeto %1 não está onde a tabela diz").arg(number));
    const qsizetype open = text.indexOf("<<", obj);
    // The last ">>" is the outer one, so nested dictionaries stay inside the text returned.
    const qsizetype close = text.lastIndexOf(">>");
    if (open < 0 || close < open || text.indexOf("stream", obj) >= 0)
        fail(QStringLiteral("o objeto %1 não é um dicionário").arg(number));
    return text.mid(open, close + 2 - open);
}

QList<PdfObjectIndex::Page> PdfObjectIndex::pages() const
{
    const int tree = referenceIn(dictionary(root_), "Pages");
    if (tree <= 0)
        fail(QStringLiteral("o catálogo não tem páginas"));
    QList<Page> pages;
    collectPages(tree, kA4HeightPoints, 0, pages);
    return pages;
}

double PdfObjectIndex::heightOf(const Page& page) const
{
    // collectPages has read this page already, and its height is final. Otherwise page.height is
    // only what the page inherits, used when it has no media box of its own.
    if (page.read)
        return page.height;
    const QByteArray text = dictionary(page.object);
    if (isPageTree(text))
        fail(QStringLiteral("o nó de páginas que tem o objeto %1 conta mais páginas do que diz")
                 .arg(page.object));
    return mediaBoxHeight(text, page.height);
}

// A node of the page tree: its pages in order. A node that counts as many pages as it has
// children has only pages under it, which are not read here (a file of many thousand pages
// has them all under its root); their media boxes are read when asked for (heightOf).
void PdfObjectIndex::collectPages(int node, double inheritedHeight, int depth,
                                  QList<Page>& pages) const
{
    if (depth > kDeepestPageTree)
        fail(QStringLiteral("a árvore de páginas é funda demais"));
    const QByteArray text = dictionary(node);
    // Passed down to the children, which may leave out a media box of their own.
    const double height = mediaBoxHeight(text, inheritedHeight);
    if (!isPageTree(text)) {
        pages.append({node, height, true});
        return;
    }
    const qsizetype kids = text.indexOf("/Kids");
    const qsizetype open = text.indexOf('[', kids);
    const qsizetype close = text.indexOf(']', open);
    if (kids < 0 || open < 0 || close < 0)
        fail(QStringLiteral("o nó de páginas %1 não tem /Kids").arg(node));
    const QByteArray list = text.mid(open + 1, close - open - 1).simplified();
    // Splitting an empty text gives one empty word, which the test for triples would refuse; a
    // node without children is allowed.
    const QList<QByteArray> words = list.isEmpty() ? QList<QByteArray>() : list.split(' ');
    if (words.size() % 3 != 0)
        fail(QStringLiteral("o nó de páginas %1 tem um filho malformado").arg(node));
    // With "/Kids [4 0 R 7 0 R]" there are six words, so two children: /Count 2 means both are
    // pages and they are listed unread, while /Count 5 means that there are nodes below to descend
    // into. heightOf raises if such an unread child turns out to be a node.
    const bool onlyPages = numberIn(text, "Count") == words.size() / 3;
    for (qsizetype i = 0; i < words.size(); i += 3) {
        if (words[i + 2] != "R")
            fail(QStringLiteral("o nó de páginas %1 tem um filho malformado").arg(node));
        if (onlyPages)
            pages.append({words[i].toInt(), height, false});
        else
            collectPages(words[i].toInt(), height, depth + 1, pages);
    }
}

} // namespace qr
