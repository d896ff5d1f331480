/*
 * Checks report codes, and lists, finds and copies the reports of a catalog by title. addCopy()
 * calls find() twice, once for the source and once to refuse a title already taken. The pointers
 * and references returned lead into the list and hold only until it next changes.
 */
#include "qr/ReportCatalog.h"

#include "qr/ReportError.h"

#include <algorithm>

namespace qr {

bool ReportCatalog::isValidCode(const QString& code)
{
    constexpr qsizetype kMaxCodeLength = 64;
    if (code.isEmpty() || code.size() > kMaxCodeLength)
        return false;
    // Explicit ASCII ranges, since QChar::isLetterOrNumber would also accept accented letters.
    return std::all_of(code.begin(), code.end(), [](QChar c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
               c == u'_';
    });
}

QStringList ReportCatalog::titles() const
{
    QStringList result;
    result.reserve(reports.size());
    for (const ReportDefinition& report : reports)
        result << report.title;
    return result;
}

const ReportDefinition* ReportCatalog::find(const QString& title) const
{
    // Only the sought text is trimmed; stored titles are compared as they are.
    const QString sought = title.trimmed();
    for (const ReportDefinition& report : reports) {
        if (report.title.compare(sought, Qt::CaseInsensitive) == 0)
            return &report;
    }
    return nullptr;
}

const ReportDefinition& ReportCatalog::addCopy(const QString& sourceTitle, const QString& newTitle)
{
    const ReportDefinition* source = find(sourceTitle);
    if (!source)
        throw ReportError(QStringLiteral("O relatório \"%1\" não existe.").arg(sourceTitle));
    const QString title = newTitle.trimmed();
    if (title.isEmpty())
        throw ReportError(QStringLiteral("Informe o título do novo relatório."));
    if (find(title))
        throw ReportError(QStringLiteral("Já existe um relatório com o título \"%1\".").arg(title));
    // Copied before the append, which may move the list's elements and leave `source` dangling.
    ReportDefinition copy = *source;
    copy.title = title;
    reports.append(std::move(copy));
    return reports.constLast();
}

} // namespace qr
