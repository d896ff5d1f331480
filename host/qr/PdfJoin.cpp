/*
 * Joins PDF files by copying their objects and changing only object numbers, without interpreting
 * what the pages draw. writeTo first reads each part's table, trailer, catalogue and page tree,
 * then number gives the kept objects their new numbers, and copy writes them through Output while
 * noting where each one lands. Those positions make the closing table. Numbering must be complete
 * before the first copy, because the first part's page tree lists the pages of all parts.
 */
#include "qr/PdfJoin.h"

#include "qr/FileWriteError.h"
#include "qr/ReportError.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <numeric>

namespace qr {

namespace {

// The joined file is written in pieces of this size.
constexpr qsizetype kWriteChunk = 1 << 20;

bool isWhite(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

// These end a token without belonging to it: in "/Kids[3" the bracket closes the name.
bool isDelimiter(char c)
{
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' ||
           c == '}' || c == '/' || c == '%';
}

bool isRegular(char c)
{
    return !isWhite(c) && !isDelimiter(c);
}

// Unsigned digits only: "-5" and "1.5" are not numbers here, so they can't be taken for half of a
// reference.
bool isNumber(QByteArrayView token)
{
    return !token.isEmpty() &&
           std::all_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The first `N G R` reference after `key` in `text`: N, or 0.
int referenceAfter(const QByteArray& text, const char* key)
{
    // The white space demanded after the key keeps a longer name from matching: "/Pages" does not
    // match "/PagesX 3 0 R".
    const QRegularExpression pattern(QStringLiteral("%1\\s+(\\d+)\\s+\\d+\\s+R")
                                         .arg(QRegularExpression::escape(QLatin1String(key))));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(text));
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// The words of a text between white space, one after the other; empty after the last.
class Words {
public:
    explicit Words(QByteArrayView text) : text_(text) {}
    QByteArrayView next()
    {
        while (at_ < text_.size() && isWhite(text_[at_]))
            ++at_;
        const qsizetype start = at_;
        while (at_ < text_.size() && !isWhite(text_[at_]))
            ++at_;
        return text_.sliced(start, at_ - start);
    }

private:
    // A view, not a copy: the text must outlive this object and the words it hands out.
    QByteArrayView text_;
    qsizetype at_ = 0;
};

// Where a string literal that opens at `at` ends (one past its closing parenthesis).
qsizetype stringEnd(const QByteArray& text, qsizetype at)
{
    // Parentheses nest, and a backslash hides the character after it. In "(a\)(b)c)" the escaped
    // one is skipped, the depth goes 1, 2, 1, 0, and the result is 9, the whole length. A string
    // that never closes ends with the text.
    int depth = 0;
    for (qsizetype i = at; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\')
            ++i;
        else if (c == '(')
            ++depth;
        else if (c == ')' && --depth == 0)
            return i + 1;
    }
    return text.size();
}

} // namespace

// The joined file as it is written, in pieces, and how far it has come.
class PdfJoin::Output {
public:
    explicit Output(QIODevice& target) : target_(target) {}
    void write(const QByteArray& bytes)
    {
        buffer_ += bytes;
        // Counts bytes accepted, flushed or not, so position is already the offset in the joined
        // file. It starts from 0, so the offsets hold only for a target written from its
        // beginning.
        position_ += bytes.size();
        if (buffer_.size() >= kWriteChunk)
            flush();
    }
    qint64 position() const { return position_; }
    void flush()
    {
        if (!buffer_.isEmpty() && target_.write(buffer_) != buffer_.size())
            throw WriteFailed();
        buffer_.clear();
    }
    // Carries nothing: the handler in writeTo adds the file's name and takes the reason from
    // errno.
    struct WriteFailed {};

private:
    QIODevice& target_;
    QByteArray buffer_;
    qint64 position_ = 0;
};

PdfJoin::PdfJoin(QStringList parts) : paths_(std::move(parts))
{
}

void PdfJoin::writeTo(QIODevice& target)
{
    parts_.clear();
    for (const QString& path : paths_) {
        Part part;
        part.path = path;
        read(part);
        parts_ << std::move(part);
    }
    if (parts_.isEmpty())
        return;
    // Needs every part read, since numbers run on from one part to the next.
    number();

    QFile header(parts_.first().path);
    // What stands before the lowest object is the file header, copied once from the first part.
    // Free numbers (-1) count as the largest value so that they never win: offsets -1, 90, -1, 15
    // give 15. Entry 0 is skipped, and read has made sure that at least the catalogue has a place.
    const qint64 firstObject = *std::min_element(
        parts_.first().offsets.begin() + 1, parts_.first().offsets.end(),
        [](qint64 a, qint64 b) { return (a < 0 ? LLONG_MAX : a) < (b < 0 ? LLONG_MAX : b); });
    if (!header.open(QIODevice::ReadOnly))
        failReading(header.fileName(), header.errorString());
    Output out(target);
    QList<qint64> offsets(objects_, -1);
    try {
        out.write(header.read(firstObject));
        for (qsizetype index = 0; index < parts_.size(); ++index)
            copy(parts_[index], index == 0, out, offsets);
        const qint64 xref = out.position();
        // Each entry must be exactly 20 bytes, since readers find entries by position: an offset
        // of 15 becomes "0000000015 00000 n " and a line feed. objects_ counts the free object 0,
        // so it serves as both the table's length and /Size.
        QByteArray table = "xref\n0 " + QByteArray::number(objects_) + "\n0000000000 65535 f \n";
        for (int number = 1; number < objects_; ++number)
            table += QByteArray::number(offsets[number]).rightJustified(10, '0') + " 00000 n \n";
        const Part& first = parts_.first();
        table += "trailer\n<<\n/Size " + QByteArray::number(objects_) + "\n";
        if (first.info)
            table += "/Info " + QByteArray::number(first.numbers[first.info]) + " 0 R\n";
        table += "/Root " + QByteArray::number(first.numbers[first.root]) + " 0 R\n>>\n";
        table += "startxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
        out.write(table);
        out.flush();
    } catch (const Output::WriteFailed&) {
        // Saved before the calls below can overwrite it.
        const int systemError = errno;
        const auto* file = qobject_cast<QFileDevice*>(&target);
        throw ReportError(
            QStringLiteral("Não foi possível gravar o arquivo %1 (%2).")
                .arg(file ? QDir::toNativeSeparators(file->fileName()) : QString(),
                     file ? FileWriteReason(*file, systemError) : target.errorString()));
    }
}

void PdfJoin::read(Part& part) const
{
    QFile file(part.path);
    if (!file.open(QIODevice::ReadOnly))
        failReading(part.path, file.errorString());
    const qint64 size = file.size();
    file.seek(std::max<qint64>(0, size - 64));
    const QByteArray tail = file.read(64);
    const qsizetype mark = tail.lastIndexOf("startxref");
    if (mark < 0)
        failReading(part.path, QStringLiteral("sem startxref"));
    bool ok = false;
    // For "startxref", "1234", "%%EOF" on three lines, what follows the word trims to "1234" and
    // "%%EOF", and the first line is the offset.
    part.xref = tail.mid(mark + 9).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
    if (!ok || part.xref <= 0 || part.xref >= size || !file.seek(part.xref))
        failReading(part.path, QStringLiteral("startxref fora do arquivo"));
    const QByteArray table = file.readAll();
    const qsizetype trailerAt = table.indexOf("trailer");
    if (!table.startsWith("xref") || trailerAt < 0)
        failReading(part.path, QStringLiteral("sem tabela de referências"));
    // Read in place, word by word: a table holds five entries a page.
    Words words(QByteArrayView(table).first(trailerAt).sliced(4));
    for (QByteArrayView first = words.next(); !first.isEmpty(); first = words.next()) {
        const int start = first.toInt();
        const int count = words.next().toInt();
        if (start < 0 || count <= 0)
            failReading(part.path, QStringLiteral("tabela de referências incompleta"));
        // Numbers that no section of the table names stay -1, the same as free ones.
        if (part.offsets.size() < start + count)
            part.offsets.resize(start + count, -1);
        for (int n = 0; n < count; ++n) {
            const QByteArrayView offset = words.next();
            words.next(); // the generation
            const QByteArrayView kind = words.next();
            if (kind.isEmpty())
                failReading(part.path, QStringLiteral("tabela de referências incompleta"));
            part.offsets[start + n] = kind == "n" ? offset.toLongLong() : -1;
        }
    }
    const QByteArray trailer = table.mid(trailerAt);
    part.root = referenceAfter(trailer, "/Root");
    part.info = referenceAfter(trailer, "/Info");
    // Tested before a number is used as an index into offsets; 0, the value for a missing
    // reference, fails as well.
    const auto inUse = [&part](int number) {
        return number > 0 && number < part.offsets.size() && part.offsets[number] >= 0;
    };
    if (!inUse(part.root) || (part.info && !inUse(part.info)))
        failReading(part.path, QStringLiteral("trailer sem catálogo"));

    // Catalogue and page tree, read up to their end.
    const auto object = [&](int number) {
        QByteArray text;
        file.seek(part.offsets[number]);
        for (qsizetype end = -1; end < 0;) {
            const QByteArray more = file.read(1 << 16);
            if (more.isEmpty())
                failReading(part.path, QStringLiteral("objeto %1 sem fim").arg(number));
            text += more;
            // The whole text gathered so far is searched, so an "endobj" split between two reads
            // is still found.
            end = text.indexOf("endobj");
            if (end >= 0)
                text.truncate(end);
        }
        return text;
    };
    const QByteArray catalogue = object(part.root);
    part.pages = referenceAfter(catalogue, "/Pages");
    if (!catalogue.contains("/Catalog") || !inUse(part.pages))
        failReading(part.path, QStringLiteral("catálogo sem árvore de páginas"));
    const QByteArray tree = object(part.pages);
    const qsizetype kidsAt = tree.indexOf("/Kids");
    const qsizetype kidsEnd = tree.indexOf(']', kidsAt);
    if (!tree.contains("/Type /Pages") || kidsAt < 0 || kidsEnd < 0)
        failReading(part.path, QStringLiteral("árvore de páginas sem /Kids"));
    // Leaves plain triples: "[4 0 R 7 0 R" becomes six words, and the loop takes 4 and 7. An empty
    // list gives a single empty word, for which the loop does not run.
    const QList<QByteArray> kids =
        tree.mid(kidsAt + 5, kidsEnd - kidsAt - 5).replace('[', ' ').simplified().split(' ');
    for (qsizetype i = 0; i + 2 < kids.size(); i += 3) {
        const int kid = kids[i].toInt();
        if (kids[i + 2] != "R" || !inUse(kid))
            failReading(part.path, QStringLiteral("página sem objeto"));
        part.kids << kid;
    }
}

// Numbers are handed out without gaps, and a later part's catalogue, information dictionary and
// page tree root get none of their own. If two parts each hold objects 1 to 5, with those three as
// 1 to 3, the first keeps 1 to 5 and the second's 4 and 5 become 6 and 7; objects_ ends at 8.
void PdfJoin::number()
{
    objects_ = 1;
    for (qsizetype index = 0; index < parts_.size(); ++index) {
        Part& part = parts_[index];
        part.numbers = QList<int>(part.offsets.size(), 0);
        part.firstNumber = objects_;
        for (int n = 1; n < part.offsets.size(); ++n) {
            const bool own = index == 0 || (n != part.root && n != part.info && n != part.pages);
            if (part.offsets[n] >= 0 && own)
                part.numbers[n] = objects_++;
        }
    }
    // Every page hangs from the first part's tree.
    const int tree = parts_.first().numbers[parts_.first().pages];
    // A page names its tree node as /Parent, so references to a later part's root have to lead to
    // the one tree that is written. For the first part this changes nothing.
    for (Part& part : parts_)
        part.numbers[part.pages] = tree;
}

// Stands in for the first part's page tree node and needs the numbers of every part. Pages follow
// the order of the parts, and within a part the order of its own /Kids.
QByteArray PdfJoin::pageTree() const
{
    QByteArray tree = "<<\n/Type /Pages\n/Kids \n[\n";
    int count = 0;
    for (const Part& part : parts_) {
        for (const int kid : part.kids)
            tree += QByteArray::number(part.numbers[kid]) + " 0 R\n";
        count += static_cast<int>(part.kids.size());
    }
    tree +=
        "]\n/Count " + QByteArray::number(count) + "\n/ProcSet [/PDF /Text /ImageB /ImageC]\n>>\n";
    return tree;
}

void PdfJoin::copy(const Part& part, bool first, Output& out, QList<qint64>& offsets) const
{
    QFile file(part.path);
    if (!file.open(QIODevice::ReadOnly))
        failReading(part.path, file.errorString());
    // The objects in the order written, each up to the next one, the last up to the table.
    QList<int> order;
    for (int n = 1; n < part.offsets.size(); ++n) {
        // Must choose the same objects as number does. A later part's tree root has a nonzero
        // number, the shared tree's, so letting it through would write that object twice.
        const bool own = first || (n != part.root && n != part.info && n != part.pages);
        if (part.offsets[n] >= 0 && own)
            order << n;
    }
    std::sort(order.begin(), order.end(),
              [&part](int a, int b) { return part.offsets[a] < part.offsets[b]; });
    // Left-out objects count here too, so that none is dragged along behind its neighbour. With a
    // kept object at 15, a left-out one at 120 and the table at 500, the first ends at 120, not at
    // 500.
    QList<qint64> starts;
    for (int n = 1; n < part.offsets.size(); ++n) {
        if (part.offsets[n] >= 0)
            starts << part.offsets[n];
    }
    starts << part.xref;
    std::sort(starts.begin(), starts.end());
    for (const int n : order) {
        const qint64 start = part.offsets[n];
        const qint64 end = *std::upper_bound(starts.begin(), starts.end(), start);
        if (!file.seek(start))
            failReading(part.path, file.errorString());
        const QByteArray object = file.read(end - start);
        if (object.size() != end - start)
            failReading(part.path, QStringLiteral("objeto %1 incompleto").arg(n));
        // Noted before the write, while the position is still that of the object's first byte.
        offsets[part.numbers[n]] = out.position();
        if (first && n == part.pages)
            out.write(QByteArray::number(part.numbers[n]) + " 0 obj\n" + pageTree() + "endobj\n");
        else
            out.write(renumbered(object, part));
    }
}

// Walks the object token by token and copies everything as it stands except the numbers in its
// header and in its references. Strings, names and comments are passed over whole, so that digits
// inside them are never taken for a reference.
QByteArray PdfJoin::renumbered(const QByteArray& object, const Part& part) const
{
    const qsizetype headerEnd = object.indexOf("obj");
    const QList<QByteArray> header =
        object.left(std::max<qsizetype>(headerEnd, 0)).simplified().split(' ');
    if (headerEnd < 0 || header.size() != 2 || !isNumber(header[0]))
        failReading(part.path, QStringLiteral("objeto sem cabeçalho"));
    const auto joined = [&](QByteArrayView number) {
        const int old = number.toInt();
        // 0 marks an object left out of the joined file: a reference to one raises an error
        // instead of being written dangling.
        const int now = old > 0 && old < part.numbers.size() ? part.numbers[old] : 0;
        if (now == 0)
            failReading(part.path,
                        QStringLiteral("referência ao objeto %1, que não existe").arg(old));
        return QByteArray::number(now);
    };
    QByteArray out = joined(header[0]) + " 0 obj";
    // The last integers read, in a row: a reference is two of them and R.
    struct Integer {
        qsizetype at;
        qsizetype size;
    };
    // The places are in `out`, not in `object`, because numbers replaced earlier may have changed
    // the length. With 3 becoming 120, "/Parent 3 0 R" is held as "3" and "0" until R arrives, and
    // then only the "3" is replaced.
    QList<Integer> integers;
    qsizetype i = headerEnd + 3;
    const qsizetype size = object.size();
    while (i < size) {
        const char c = object[i];
        if (isWhite(c)) {
            out += c;
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        if (isRegular(c)) {
            while (end < size && isRegular(object[end]))
                ++end;
            const QByteArrayView token(object.constData() + i, end - i);
            if (token == "stream" || token == "endobj") {
                // Stream data is binary and may hold bytes that look like references, so from here
                // on the rest is copied untouched.
                out += object.mid(i);
                return out;
            }
            if (token == "R" && integers.size() == 2) {
                const Integer number = integers.first();
                out.replace(number.at, number.size,
                            joined(QByteArrayView(out.constData() + number.at, number.size)));
                integers.clear();
            } else if (isNumber(token)) {
                integers << Integer{out.size(), token.size()};
                // Only the last two can belong to a reference: in "[5 4 0 R]" the 5 drops out and
                // the 4 is renumbered.
                if (integers.size() > 2)
                    integers.removeFirst();
            } else {
                integers.clear();
            }
            out += token;
            i = end;
            continue;
        }
        // Any delimiter breaks the run, so numbers on either side of one never pair up.
        integers.clear();
        if (c == '(') {
            end = stringEnd(object, i);
        } else if (c == '%') {
            while (end < size && object[end] != '\n' && object[end] != '\r')
                ++end;
        } else if (c == '/') {
            while (end < size && isRegular(object[end]))
                ++end;
        } else if (c == '<' && end < size && object[end] != '<') {
            while (end < size && object[end] != '>')
                ++end;
            end = std::min(end + 1, size);
        } else if ((c == '<' || c == '>') && end < size && object[end] == c) {
            ++end;
        }
        out += QByteArrayView(object.constData() + i, end - i);
        i = end;
    }
    // Reached only when neither "stream" nor "endobj" came; failReading does not return.
    failReading(part.path, QStringLiteral("objeto sem fim"));
}

void PdfJoin::failReading(const QString& path, const QString& why) const
{
    throw ReportError(QStringLiteral("Não foi possível juntar as páginas do PDF: a parte %1 não "
                                     "está na forma esperada (%2).")
                          .arg(QDir::toNativeSeparators(path), why));
}

} // namespace qr
