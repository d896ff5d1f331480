#include "HostSettings.h"

#include "OwnerOnlyFile.h"
#include "SettingsFileCheck.h"

#include "rtl/Exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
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

QString dialectName(gul::SqlDialect dialect)
{
    switch (dialect) {
    case gul::SqlDialect::Sqlite:
        return QStringLiteral("sqlite");
    case gul::SqlDialect::InterBase:
        return QStringLiteral("firebird");
    case gul::SqlDialect::SqlServer:
        return QStringLiteral("mssql");
    case gul::SqlDialect::Oracle:
        return QStringLiteral("oracle");
    case gul::SqlDialect::Generic:
    case gul::SqlDialect::PostgreSql:
        return QStringLiteral("odbc");
    }
    return QStringLiteral("sqlite");
}

// The server's port: none (-1) when the file gives none or -1, as --write-config writes it; else
// a number a port can be.
int portIn(const QSettings& file, const QString& fileName)
{
    const QString text = file.value(QStringLiteral("database/port")).toString().trimmed();
    if (text.isEmpty())
        return -1;
    bool ok = false;
    const int port = text.toInt(&ok);
    if (ok && port == -1)
        return port;
    if (!ok || port < 1 || port > 65535)
        throw rtl::Exception(QStringLiteral("Configuração inválida em '%1': a porta '%2' do banco "
                                            "de dados não é um número de 1 a 65535.")
                                 .arg(fileName, text));
    return port;
}

QString besideExecutable(const QString& relative)
{
    return QDir::cleanPath(QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(relative));
}

} // namespace

QString HostSettings::defaultFileName()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .absoluteFilePath(QStringLiteral("ksv-host.ini"));
}

HostSettings HostSettings::defaults()
{
    HostSettings settings;
    settings.database.dialect = gul::SqlDialect::Sqlite;
    settings.database.database = besideExecutable(QStringLiteral("../sample.sqlite"));
    settings.reportDirectory = besideExecutable(QStringLiteral("../reports"));
    settings.packageDirectory = QCoreApplication::applicationDirPath();
    return settings;
}

HostSettings HostSettings::readDefaultFile()
{
    const QString fileName = defaultFileName();
    return QFileInfo::exists(fileName) ? read(fileName) : defaults();
}

HostSettings HostSettings::read(const QString& fileName)
{
    if (!QFileInfo::exists(fileName))
        throw rtl::Exception(
            QStringLiteral("O arquivo de configuração '%1' não foi encontrado.").arg(fileName));
    if (const QString problem = SettingsFileProblem(fileName); !problem.isEmpty())
        throw rtl::Exception(
            QStringLiteral("O arquivo de configuração '%1' %2.").arg(fileName, problem));
    QSettings file(fileName, QSettings::IniFormat);
    if (file.status() != QSettings::NoError)
        throw rtl::Exception(
            QStringLiteral("Não foi possível ler o arquivo de configuração '%1'.").arg(fileName));

    const HostSettings fallback = defaults();
    HostSettings settings;
    settings.database.dialect =
        dialectNamed(file.value(QStringLiteral("database/kind")).toString(), fileName);
    settings.database.database =
        file.value(QStringLiteral("database/path"), fallback.database.database).toString();
    settings.database.hostName = file.value(QStringLiteral("database/host")).toString();
    settings.database.port = portIn(file, fileName);
    settings.database.userName = file.value(QStringLiteral("database/user")).toString();
    // A file that names a server user is kept to its owner, however it was made.
    if (!settings.database.userName.isEmpty())
        OwnerOnlyFile::keepToOwner(
            fileName, QStringLiteral("nomeia um usuário do servidor de banco de dados"));
    settings.reportDirectory =
        file.value(QStringLiteral("reports/directory"), fallback.reportDirectory).toString();
    settings.packageDirectory =
        file.value(QStringLiteral("packages/directory"), fallback.packageDirectory).toString();
    settings.proposedOperator = file.value(QStringLiteral("session/operator")).toString();
    settings.proposedBranch = file.value(QStringLiteral("session/branch")).toString();
    return settings;
}

void HostSettings::writeNew(const QString& fileName) const
{
    OwnerOnlyFile::create(fileName);
    QSettings file(fileName, QSettings::IniFormat);
    file.setValue(QStringLiteral("database/kind"), dialectName(database.dialect));
    file.setValue(QStringLiteral("database/path"), database.database);
    file.setValue(QStringLiteral("database/host"), database.hostName);
    file.setValue(QStringLiteral("database/port"), database.port);
    file.setValue(QStringLiteral("database/user"), database.userName);
    file.setValue(QStringLiteral("reports/directory"), reportDirectory);
    file.setValue(QStringLiteral("packages/directory"), packageDirectory);
    file.setValue(QStringLiteral("session/operator"), proposedOperator);
    file.setValue(QStringLiteral("session/branch"), proposedBranch);
    file.sync();
    if (file.status() != QSettings::NoError)
        throw rtl::Exception(
            QStringLiteral("Não foi possível gravar o arquivo de configuração '%1'.")
                .arg(fileName));
    OwnerOnlyFile::restrict(fileName);
}
