/*
 * Unpacks the XML members of an XLSX file one by one with the unzip command and reads them into
 * plain structures for tests to compare. The workbook gives the sheet names and print titles, the
 * styles give what a cell's style index means, and each worksheet is then read against both. Both
 * public functions go through readAll(), which stops at the first worksheet it cannot unpack and
 * returns an empty list with the reason in the caller's string.
 */
#include "XlsxReadBack.h"

#include <QHash>
#include <QProcess>
#include <QXmlStreamReader>

#include <optional>

namespace qrtest {

namespace {

// The built-in number formats a writer may refer to by number alone.
QString builtInFormat(int id)
{
    static const QHash<int, QString> formats{
        {0, QStringLiteral("General")},  {1, QStringLiteral("0")},
        {2, QStringLiteral("0.00")},     {3, QStringLiteral("#,##0")},
        {4, QStringLiteral("#,##0.00")}, {14, QStringLiteral("m/d/yy")},
        {49, QStringLiteral("@")}};
    // A number outside the table comes back as itself, 9 as "#9", so that a comparison shows which
    // one was used.
    return formats.value(id, QStringLiteral("#%1").arg(id));
}

// Unpacks one member to standard output, without a time limit. On failure it writes through
// `error`, which must not be null, and returns nothing; on success `error` is left as it was.
std::optional<QByteArray> member(const QString& path, const QString& name, QString* error)
{
    QProcess unzip;
    unzip.start(QStringLiteral(KSV_UNZIP), {QStringLiteral("-p"), path, name});
    if (!unzip.waitForFinished(-1) || unzip.exitStatus() != QProcess::NormalExit ||
        unzip.exitCode() != 0) {
        *error = QStringLiteral("unzip %1 %2: %3")
                     .arg(path, name, QString::fromLocal8Bit(unzip.readAllStandardError()));
        return std::nullopt;
    }
    return unzip.readAllStandardOutput();
}

// One entry of cellXfs; a cell refers to it by its position in the list.
struct Style {
    QString numberFormat;
    bool bold = false;
};

// Reads the styles in one pass. This counts on the number formats and fonts coming before cellXfs,
// as the file format orders them, because each xf is resolved as soon as it is met.
QList<Style> readStyles(const QByteArray& xml)
{
    QHash<int, QString> custom;
    QList<bool> boldFonts;
    QList<Style> styles;
    QXmlStreamReader reader(xml);
    QString section;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = reader.name();
        // The section tells apart elements that share a name: xf occurs in cellStyleXfs as well,
        // and counting those would shift every style index. Fonts outside the fonts list are
        // passed over in the same way.
        if (name == u"fonts" || name == u"cellXfs" || name == u"cellStyleXfs" || name == u"numFmts")
            section = name.toString();
        else if (name == u"numFmt")
            custom.insert(reader.attributes().value(QLatin1String("numFmtId")).toInt(),
                          reader.attributes().value(QLatin1String("formatCode")).toString());
        else if (name == u"font" && section == u"fonts")
            boldFonts.append(false);
        else if (name == u"b" && section == u"fonts" && !boldFonts.isEmpty())
            boldFonts.last() = true;
        else if (name == u"xf" && section == u"cellXfs") {
            const int format = reader.attributes().value(QLatin1String("numFmtId")).toInt();
            const int font = reader.attributes().value(QLatin1String("fontId")).toInt();
            // The file's own formats go before the built-in ones. A font index past the end of the
            // list reads as not bold.
            styles.append({custom.contains(format) ? custom.value(format) : builtInFormat(format),
                           font < boldFonts.size() && boldFonts.at(font)});
        }
    }
    return styles;
}

// The order of the names matters: readAll() takes a name's position as the number of the
// worksheet's member.
QStringList sheetNames(const QByteArray& workbook)
{
    QStringList names;
    QXmlStreamReader reader(workbook);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == u"sheet")
            names.append(reader.attributes().value(QLatin1String("name")).toString());
    }
    return names;
}

// The print titles of each sheet, by the sheet's index.
QHash<int, QString> printTitles(const QByteArray& workbook)
{
    QHash<int, QString> titles;
    QXmlStreamReader reader(workbook);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != u"definedName")
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        if (attributes.value(QLatin1String("name")) != u"_xlnm.Print_Titles")
            continue;
        // localSheetId counts from 0, like the positions in sheetNames().
        const int sheet = attributes.value(QLatin1String("localSheetId")).toInt();
        titles.insert(sheet, reader.readElementText());
    }
    return titles;
}

void readPageSetup(const QXmlStreamAttributes& attributes, XlsxPageSetup& page)
{
    page.orientation = attributes.value(QLatin1String("orientation")).toString();
    page.paperSize = attributes.value(QLatin1String("paperSize")).toInt();
    // Only an attribute that is present is taken over: toInt() on a missing one would give 0,
    // while the default is 1 page.
    if (attributes.hasAttribute(QLatin1String("fitToWidth")))
        page.fitToWidth = attributes.value(QLatin1String("fitToWidth")).toInt();
    if (attributes.hasAttribute(QLatin1String("fitToHeight")))
        page.fitToHeight = attributes.value(QLatin1String("fitToHeight")).toInt();
}

// The row number of a cell reference: "AB12" skips two letters and gives 12. A reference without
// digits gives 0.
qint64 rowOf(QStringView reference)
{
    qsizetype digits = 0;
    while (digits < reference.size() && !reference.at(digits).isDigit())
        ++digits;
    return reference.mid(digits).toLongLong();
}

// The text of an inline string: every <t> inside <is>.
QString inlineText(QXmlStreamReader& reader)
{
    QString text;
    // The reader must stand on the opening <is> or <r>; the loop ends at its closing tag. Runs of
    // rich text are read by recursion, and their properties are skipped, so only the text is
    // joined.
    while (reader.readNextStartElement()) {
        if (reader.name() == u"t")
            text += reader.readElementText();
        else if (reader.name() == u"r")
            text += inlineText(reader);
        else
            reader.skipCurrentElement();
    }
    return text;
}

// Goes through a worksheet once, picking out its settings and rows. Without keepCells the cells
// are passed over and `cells` stays empty, but lastRow is still filled from the row elements.
XlsxSheet readSheet(const QByteArray& xml, const QList<Style>& styles, bool keepCells)
{
    XlsxSheet sheet;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = reader.name();
        const QXmlStreamAttributes attributes = reader.attributes();
        if (name == u"pane" && attributes.value(QLatin1String("state")) == u"frozen") {
            sheet.frozenAt = attributes.value(QLatin1String("topLeftCell")).toString();
        } else if (name == u"pageSetUpPr") {
            sheet.page.fitToPage = attributes.value(QLatin1String("fitToPage")) == u"1";
        } else if (name == u"pageSetup") {
            readPageSetup(attributes, sheet.page);
        } else if (name == u"oddFooter") {
            // readElementText() undoes the XML escapes, so "&amp;C" in the file is compared as
            // "&C".
            sheet.page.footer = reader.readElementText();
        } else if (name == u"autoFilter") {
            sheet.autoFilter = attributes.value(QLatin1String("ref")).toString();
        } else if (name == u"col") {
            sheet.widths.append(attributes.value(QLatin1String("width")).toDouble());
        } else if (name == u"row") {
            sheet.lastRow = attributes.value(QLatin1String("r")).toLongLong();
        } else if (name == u"c" && keepCells) {
            const QString reference = attributes.value(QLatin1String("r")).toString();
            XlsxCell cell;
            // The format lets a number leave out its type, so a missing "t" reads as "n".
            cell.type = attributes.hasAttribute(QLatin1String("t"))
                            ? attributes.value(QLatin1String("t")).toString()
                            : QStringLiteral("n");
            // A missing "s" gives 0, the first style, which is the format's default.
            const int style = attributes.value(QLatin1String("s")).toInt();
            if (style < styles.size()) {
                cell.numberFormat = styles.at(style).numberFormat;
                cell.bold = styles.at(style).bold;
            }
            // The value is kept as written: for a cell of type "s" that is the index of a shared
            // string, not its text.
            while (reader.readNextStartElement()) {
                if (reader.name() == u"v")
                    cell.value = reader.readElementText();
                else if (reader.name() == u"f")
                    cell.formula = reader.readElementText();
                else if (reader.name() == u"is")
                    cell.value = inlineText(reader);
                else
                    reader.skipCurrentElement();
            }
            // The cell's own reference can raise the row count set from the row element, but not
            // lower it.
            sheet.lastRow = qMax(sheet.lastRow, rowOf(reference));
            sheet.cells.insert(reference, cell);
        }
    }
    return sheet;
}

QList<XlsxSheet> readAll(const QString& path, QString* error, bool keepCells)
{
    const auto workbook = member(path, QStringLiteral("xl/workbook.xml"), error);
    const auto styles = member(path, QStringLiteral("xl/styles.xml"), error);
    if (!workbook || !styles)
        return {};
    const QList<Style> cellStyles = readStyles(*styles);
    QList<XlsxSheet> sheets;
    const QStringList names = sheetNames(*workbook);
    const QHash<int, QString> titles = printTitles(*workbook);
    for (qsizetype index = 0; index < names.size(); ++index) {
        // Worksheets are found by position, the first name at sheet1.xml, without following the
        // workbook's relationships. A file that numbers its members otherwise would get the wrong
        // names.
        const auto xml =
            member(path, QStringLiteral("xl/worksheets/sheet%1.xml").arg(index + 1), error);
        // One unreadable sheet empties the whole result, so a caller doesn't take a part of the
        // file for all of it.
        if (!xml)
            return {};
        XlsxSheet sheet = readSheet(*xml, cellStyles, keepCells);
        sheet.name = names.at(index);
        sheet.page.printTitles = titles.value(static_cast<int>(index));
        sheets.append(std::move(sheet));
    }
    if (sheets.isEmpty())
        *error = QStringLiteral("%1: no sheet").arg(path);
    return sheets;
}

} // namespace

QList<XlsxSheet> readXlsx(const QString& path, QString* error)
{
    return readAll(path, error, true);
}

// Leaving the cells out saves their memory, though each sheet's XML is still held whole while it
// is read. A sheet's count is its last row number, so gaps between rows count too.
QList<QPair<QString, qint64>> xlsxRowCounts(const QString& path, QString* error)
{
    QList<QPair<QString, qint64>> counts;
    for (const XlsxSheet& sheet : readAll(path, error, false))
        counts.append({sheet.name, sheet.lastRow});
    return counts;
}

} // namespace qrtest
