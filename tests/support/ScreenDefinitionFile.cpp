/*
 * Cuts one component out of the screen's definition file by searching its text, then reads a
 * property's lines out of that piece with an XML reader. screenTextProperty() builds on
 * screenComponentXml(), and the file is read again on each call. An unreadable file, an unknown
 * component and a missing property all end in an empty result, so a test has to check for that
 * itself.
 */
#include "ScreenDefinitionFile.h"

#include "SqlScript.h"

#include <QFile>
#include <QXmlStreamReader>

namespace testsupport {

namespace {

QString screenDefinition()
{
    QFile file(sourcePath(QStringLiteral("screen/forms/TfrmRatDespesa.xml")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

QString screenComponentXml(const QString& name)
{
    const QString text = screenDefinition();
    const qsizetype start = text.indexOf(QStringLiteral("<component class=\""));
    qsizetype open = -1;
    for (qsizetype at = start; at >= 0; at = text.indexOf(QStringLiteral("<component "), at + 1)) {
        const qsizetype tagEnd = text.indexOf(u'>', at);
        // Looks inside the opening tag alone, so a property of the same name further on does not
        // match.
        if (text.mid(at, tagEnd - at).contains(QStringLiteral("name=\"%1\"").arg(name))) {
            open = at;
            break;
        }
    }
    if (open < 0)
        return {};
    // The closing tag that balances it, past the components it holds.
    int depth = 0;
    // Counts held components: for A holding B, B's opening tag makes depth 1, its closing tag
    // brings it back to 0, and the next closing tag is A's.
    for (qsizetype at = open; at < text.size();) {
        const qsizetype nextOpen = text.indexOf(QStringLiteral("<component "), at + 1);
        const qsizetype nextClose = text.indexOf(QStringLiteral("</component>"), at + 1);
        if (nextClose < 0)
            return {};
        if (nextOpen >= 0 && nextOpen < nextClose) {
            ++depth;
            at = nextOpen;
            continue;
        }
        if (depth == 0) {
            const qsizetype end = nextClose + qsizetype(strlen("</component>"));
            return text.mid(open, end - open);
        }
        --depth;
        at = nextClose;
    }
    return {};
}

rtl::AnsiStringList screenTextProperty(const QString& component, const QString& property)
{
    QXmlStreamReader xml(screenComponentXml(component));
    rtl::AnsiStringList lines;
    // The requested component is at depth 1; a property of the same name in a component it holds
    // is at depth 2 and is skipped.
    int depth = 0;
    bool inProperty = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"component")
            ++depth;
        else if (xml.isEndElement() && xml.name() == u"component")
            --depth;
        else if (xml.isStartElement() && xml.name() == u"property" && depth == 1)
            inProperty = xml.attributes().value(QStringLiteral("name")) == property;
        else if (xml.isEndElement() && xml.name() == u"property")
            inProperty = false;
        else if (inProperty && xml.isStartElement() && xml.name() == u"item")
            lines.append(rtl::AnsiString::fromUnicode(xml.readElementText()));
    }
    return lines;
}

} // namespace testsupport
