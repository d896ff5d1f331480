/*
 * Puts a report definition into a directory, either composed here as JSON or copied from the
 * source tree. Both ways use the same file name, so a later call replaces the definition of an
 * earlier one, and both report a failed write or copy by returning false.
 */
#include "FaultReports.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace faultreports {

namespace {

const QString kDefinitionFile = QStringLiteral("KSV714.json");

QJsonObject column(const char* field, const char* label)
{
    return {{QStringLiteral("field"), QString::fromLatin1(field)},
            {QStringLiteral("label"), QString::fromUtf8(label)}};
}

} // namespace

bool writeCompanyReport(const QString& directory)
{
    // The code is searched with its underscores, '_02_' within '_04__02_', so it matches only as a
    // whole entry. The filter must therefore wrap each code in underscores.
    const QJsonObject report{
        {QStringLiteral("title"), QStringLiteral("Empresas da lista")},
        {QStringLiteral("query"),
         QJsonObject{{QStringLiteral("default"),
                      QStringLiteral("SELECT CDEMPRESA, NMEMPRESA FROM EMPRESA "
                                     "WHERE INSTR(:CDEMPRESA, '_' || CDEMPRESA || '_') > 0 "
                                     "ORDER BY CDEMPRESA")}}},
        {QStringLiteral("columns"),
         QJsonArray{column("CDEMPRESA", "Empresa"), column("NMEMPRESA", "Nome")}},
    };
    const QJsonObject file{{QStringLiteral("format"), 1},
                           {QStringLiteral("code"), QStringLiteral("KSV714")},
                           {QStringLiteral("reports"), QJsonArray{report}}};
    QFile out(QDir(directory).filePath(kDefinitionFile));
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           out.write(QJsonDocument(file).toJson()) > 0;
}

bool installModuleReports(const QString& directory)
{
    const QString target = QDir(directory).filePath(kDefinitionFile);
    // QFile::copy does not overwrite, so an earlier definition has to go first. The result is not
    // checked, as there may be none.
    QFile::remove(target);
    return QFile::copy(QStringLiteral(KSV_SOURCE_DIR "/reports/") + kDefinitionFile, target);
}

} // namespace faultreports
