#include "PdfText.h"

#include <QProcess>

namespace qrtest {

QStringList pdfPages(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral(KSV_PDFTOTEXT),
                  {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path,
                   QStringLiteral("-")});
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return {QStringLiteral("pdftotext: ") +
                QString::fromLocal8Bit(process.readAllStandardError())};
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.constLast().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

QString lineWith(const QString& page, const QStringList& parts)
{
    for (const QString& line : page.split(QLatin1Char('\n'))) {
        const bool all = std::all_of(parts.begin(), parts.end(),
                                     [&](const QString& part) { return line.contains(part); });
        if (all)
            return line;
    }
    return {};
}

} // namespace qrtest
