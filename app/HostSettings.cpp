#include "HostSettings.h"

#include "rtl/Exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace {

gul::SqlDialect dialectNamed(const QString& name, const QString& fileName)
{
    const QString key = name.trimmed().toLower();
    if (key.isEmpty() || key == u"sqlite")
        return gul::SqlDialect::Sqlite;
    if (key == u"firebird" || key == u"interbase")
        return gul::SqlDialect::InterBase;
    if (key == u"mssql" || key == u"sqlserver")
        return gul::SqlDialect::SqlServer;
    if (key == u"oracle")
        return gul::SqlDialect::Oracle;
    if (key == u"odbc")
        return gul::SqlDialect::Generic;
    throw rtl::Exception(
        QStringLiteral("Configuração inválida em '%1': banco de dados '%2' "
                       "desconhecido (use sqlite, firebird, mssql, oracle ou odbc).")
            .arg(fileName, name));
}

QString besideExecutable(const QString& relative)
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(relative);
}

} // namespace

QString HostSettings::defaultFileName()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .absoluteFilePath(QStringLiteral("ksv-host.ini"));
}

HostSettings HostSettings::read(const QString& fileName)
{
    QSettings file(fileName, QSettings::IniFormat);
    if (file.status() != QSettings::NoError)
        throw rtl::Exception(
            QStringLiteral("Não foi possível ler o arquivo de configuração '%1'.").arg(fileName));

    HostSettings settings;
    settings.database.dialect =
        dialectNamed(file.value(QStringLiteral("database/kind")).toString(), fileName);
    settings.database.database = file.value(QStringLiteral("database/path"),
                                            besideExecutable(QStringLiteral("../sample.sqlite")))
                                     .toString();
    settings.database.hostName = file.value(QStringLiteral("database/host")).toString();
    settings.database.port = file.value(QStringLiteral("database/port"), -1).toInt();
    settings.database.userName = file.value(QStringLiteral("database/user")).toString();
    settings.reportDirectory = file.value(QStringLiteral("reports/directory"),
                                          besideExecutable(QStringLiteral("../reports")))
                                   .toString();
    settings.packageDirectory =
        file.value(QStringLiteral("packages/directory"), QCoreApplication::applicationDirPath())
            .toString();
    settings.operador = rtl::AnsiString::fromUnicode(
        file.value(QStringLiteral("session/operator"), QStringLiteral("ANA")).toString());
    settings.filial =
        rtl::AnsiString::fromUnicode(file.value(QStringLiteral("session/branch")).toString());
    settings.moduFili = file.value(QStringLiteral("session/branchRestricted"), false).toBool();
    return settings;
}
