/*
 * Puts a KSV714.json into a report directory by one of three routes: built in code, copied from
 * the source tree, or read, changed and written back. Each install uses that one file name, so a
 * later install into the same directory replaces the earlier one. Failure comes back as false,
 * with no message.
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
const QString kEndlessFile =
    QStringLiteral(KSV_SOURCE_DIR "/support/endless-report/") + kDefinitionFile;

// An unopened file, invalid JSON and a top level that is not an object all give an empty object,
// so callers need only one isEmpty check.
QJsonObject readDefinitions(const QString& path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(in.readAll()).object();
}

bool writeDefinitions(const QString& directory, const QJsonObject& file)
{
    QFile out(QDir(directory).filePath(kDefinitionFile));
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           out.write(QJsonDocument(file).toJson()) > 0;
}

QJsonObject column(const char* field, const char* label)
{
    return {{QStringLiteral("field"), QString::fromLatin1(field)},
            {QStringLiteral("label"), QString::fromUtf8(label)}};
}

} // namespace

bool writeCompanyReport(const QString& directory)
{
    // The query expects the chosen codes with an underscore around each. With "_01_03_", company
    // 03 looks for "_03_" and INSTR gives 4, so it is kept; 02 gives 0 and is left out.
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
    return writeDefinitions(directory, file);
}

bool installModuleReports(const QString& directory)
{
    const QString target = QDir(directory).filePath(kDefinitionFile);
    // QFile::copy refuses to overwrite, so a file from an earlier install has to go first.
    QFile::remove(target);
    return QFile::copy(QStringLiteral(KSV_SOURCE_DIR "/reports/") + kDefinitionFile, target);
}

bool installEndlessReport(const QString& directory)
{
    const QJsonObject endless = readDefinitions(kEndlessFile);
    return !endless.isEmpty() && writeDefinitions(directory, endless);
}

bool installModuleAndEndlessReports(const QString& directory)
{
    QJsonObject module =
        readDefinitions(QStringLiteral(KSV_SOURCE_DIR "/reports/") + kDefinitionFile);
    const QJsonArray endless = readDefinitions(kEndlessFile).value(u"reports").toArray();
    if (module.isEmpty() || endless.isEmpty())
        return false;
    QJsonArray reports = module.value(u"reports").toArray();
    // Appended last, so the module's first report keeps its place at the head of the list.
    reports.append(endless.first());
    module.insert(QStringLiteral("reports"), reports);
    return writeDefinitions(directory, module);
}

} // namespace faultreports
