#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QFile;
class QIODevice;

namespace qr {

// PDF files that QPdfWriter wrote, each a run of pages of one document, joined into one file
// in their order: every object of each part copied as it was written (streams untouched), its
// number and the numbers it refers to moved past the parts before it; one catalogue, one page
// tree and one information dictionary, the first part's. Raises ReportError when a part is not
// in the form QPdfWriter writes (a table of cross-references, a trailer, a catalogue with its
// page tree) or cannot be read, and when the target cannot be written.
class PdfJoin {
public:
    explicit PdfJoin(QStringList parts);

    void writeTo(QIODevice& target);

private:
    struct Part {
        QString path;
        QList<qint64> offsets; // by object number; -1 for a free number
        qint64 xref = 0;       // where the table of cross-references starts
        int root = 0;          // the catalogue
        int info = 0;          // 0: none
        int pages = 0;         // the root of the page tree
        QList<int> kids;       // the pages, in order
        int firstNumber = 0;   // the number the part's objects start from in the joined file
        QList<int> numbers;    // by object number, its number in the joined file (0: left out)
    };

    void read(Part& part) const;
    void number();
    QByteArray pageTree() const;
    class Output;
    void copy(const Part& part, bool first, Output& out, QList<qint64>& offsets) const;
    QByteArray renumbered(const QByteArray& object, const Part& part) const;
    [[noreturn]] void failReading(const QString& path, const QString& why) const;

    QStringList paths_;
    QList<Part> parts_;
    int objects_ = 0; // in the joined file, the free object 0 included
};

} // namespace qr
