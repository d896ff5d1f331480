/*
 * Runs the pdftotext, pdfinfo and pdftohtml commands, whose paths the build gives as KSV_ macros,
 * and turns what they print into strings a test can compare. Each call starts a process of its
 * own, waits for it with a time limit and parses its standard output; no state is kept between
 * calls. A failure comes back as part of the result, so it shows up in the failed comparison.
 */
#include "PdfText.h"

#include <QProcess>
#include <QXmlStreamReader>

namespace qrtest {

namespace {

// The caller gives the file and its own options; the closing "-" must come after the file, as it
// names standard output as the place for the text.
QStringList pdfToText(QStringList arguments)
{
    QProcess process;
    arguments << QStringLiteral("-layout") << QStringLiteral("-enc") << QStringLiteral("UTF-8");
    process.start(QStringLiteral(KSV_PDFTOTEXT), arguments << QStringLiteral("-"));
    // waitForFinished() is also false when the program could not be started; the message then has
    // nothing after its prefix.
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return {QStringLiteral("pdftotext: ") +
                QString::fromLocal8Bit(process.readAllStandardError())};
    // A form feed ends each page, so "A\fB\f" splits into three pieces, the last one empty.
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\f'));
    // Just one piece goes: a blank last page leaves two empty pieces, and one stays to keep the
    // page count right.
    if (!pages.isEmpty() && pages.constLast().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

} // namespace

QStringList pdfPages(const QString& path)
{
    return pdfToText({path});
}

QStringList pdfPages(const QString& path, int first, int last)
{
    return pdfToText({QStringLiteral("-f"), QString::number(first), QStringLiteral("-l"),
                      QString::number(last), path});
}

QStringList pdfWordBoxes(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral(KSV_PDFTOTEXT),
                  {QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path,
                   QStringLiteral("-")});
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return {QStringLiteral("pdftotext: ") +
                QString::fromLocal8Bit(process.readAllStandardError())};
    QStringList boxes;
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split('\n')) {
        const QString trimmed = line.trimmed();
        // The output is XHTML with a tag a line; all but the word and page lines is left out.
        if (trimmed.startsWith(QStringLiteral("<word ")))
            boxes << trimmed;
        else if (trimmed.startsWith(QStringLiteral("<page ")))
            boxes << QStringLiteral("page");
    }
    return boxes;
}

int pdfPageCount(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral(KSV_PDFINFO), {path});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return -1;
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split('\n')) {
        // "Pages:" takes six characters, and the blanks before the number are trimmed.
        if (line.startsWith(QStringLiteral("Pages:")))
            return line.mid(6).trimmed().toInt();
    }
    return -1;
}

QString pdfProblems(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral(KSV_PDFINFO), {path});
    if (!process.waitForFinished(60000))
        return QStringLiteral("pdfinfo did not finish");
    // Warnings are returned even when the exit code is 0, since pdfinfo can complain about a file
    // and still read it.
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    if (process.exitCode() != 0)
        return QStringLiteral("pdfinfo exit %1: %2").arg(process.exitCode()).arg(errors);
    return errors;
}

QStringList pdfOutline(const QString& path)
{
    QProcess process;
    // -xml writes the outline as nested <outline> lists of <item page="N">; -i leaves images out.
    process.start(QStringLiteral(KSV_PDFTOHTML),
                  {QStringLiteral("-xml"), QStringLiteral("-stdout"), QStringLiteral("-i"),
                   QStringLiteral("-q"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path});
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return {QStringLiteral("pdftohtml: ") +
                QString::fromLocal8Bit(process.readAllStandardError())};
    QStringList items;
    QXmlStreamReader xml(process.readAllStandardOutput());
    int depth = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QStringLiteral("outline"))
            ++depth;
        else if (xml.isEndElement() && xml.name() == QStringLiteral("outline"))
            --depth;
        else if (xml.isStartElement() && xml.name() == QStringLiteral("item")) {
            // Read before the title: readElementText() moves on to the item's end, where its
            // attributes are gone.
            const QString page = xml.attributes().value(QStringLiteral("page")).toString();
            const QString title = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            // Depth 1 gets no blanks, depth 2 gets two. One arg() call fills all three, so a "%3"
            // within a title is left as it is.
            items << QStringLiteral("%1%2 -> %3")
                         .arg(QString((depth - 1) * 2, QLatin1Char(' ')), title, page);
        }
    }
    // Broken XML drops the items read so far, leaving the error as the one entry.
    if (xml.hasError())
        return {QStringLiteral("pdftohtml: ") + xml.errorString()};
    return items;
}

QString lineWith(const QString& page, const QStringList& parts)
{
    for (const QString& line : page.split(QLatin1Char('\n'))) {
        // The parts may stand in any order within the line; with no parts at all the first line
        // matches.
        const bool all = std::all_of(parts.begin(), parts.end(),
                                     [&](const QString& part) { return line.contains(part); });
        if (all)
            return line;
    }
    return {};
}

} // namespace qrtest
