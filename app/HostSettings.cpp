/*
 * Turns an INI file into a HostSettings value and back into text. Reading first checks that the
 * file is there and is a settings file, then takes one key at a time through helpers that trim,
 * range-check or fall back to a default, and throws a message in Portuguese naming the file when a
 * value is unusable. Writing walks the key list of SettingsKeys, asks valueOf for each value and
 * quotes it so that QSettings gets the same text back. The two directions must agree: a key or a
 * database name known to one side only is lost on the way round.
 */
#include "HostSettings.h"

#include "OwnerOnlyFile.h"
#include "SettingsFileCheck.h"
#include "SettingsKeys.h"

#include "db/ConnectionFailure.h"
#include "rtl/Exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>

namespace {

// Blanks around the name and its letter case do not count, so " Firebird " selects InterBase. A
// missing or blank name means SQLite, which is why the caller passes no fallback for it. The file
// name serves the error message only.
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

// Gives the first of the names dialectNamed accepts for each dialect, so a written file reads
// back. PostgreSql has no name of its own in the file: it is written as "odbc", which reads back
// as Generic.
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
    // Reached only by a value that none of the cases lists.
    return QStringLiteral("sqlite");
}

// The server's port: none (-1, the client's default) when the file gives none; else a number a
// port can be.
int portIn(const QSettings& file, const QString& fileName)
{
    // A missing key gives an invalid QVariant, whose text is empty, so it is treated like "port="
    // with nothing after it.
    const QString text = file.value(QStringLiteral("database/port")).toString().trimmed();
    if (text.isEmpty())
        return -1;
    bool ok = false;
    const int port = text.toInt(&ok);
    // Text that is not a whole number, or too large for an int, fails through ok; "70000" converts
    // well and fails on the range. Zero is refused too: to have no port, the value stays empty.
    if (!ok || port < 1 || port > 65535)
        throw rtl::Exception(QStringLiteral("Configuração inválida em '%1': a porta '%2' do banco "
                                            "de dados não é um número de 1 a 65535 (sem porta, "
                                            "a padrão do servidor: deixe port= vazia).")
                                 .arg(fileName, text));
    return port;
}

// How long a connection may wait for its server, in whole seconds: the default when the file
// gives none.
int connectTimeoutIn(const QSettings& file, const QString& fileName)
{
    // The limit serves both the check and the message, so the two cannot drift apart.
    constexpr int kLongest = 600;
    const QString text =
        file.value(QStringLiteral("database/connect-timeout")).toString().trimmed();
    if (text.isEmpty())
        return db::kDefaultConnectTimeoutSeconds;
    bool ok = false;
    const int seconds = text.toInt(&ok);
    // Zero is refused here, unlike in freeConnectionWaitIn.
    if (!ok || seconds < 1 || seconds > kLongest)
        throw rtl::Exception(QStringLiteral("Configuração inválida em '%1': o tempo de espera pela "
                                            "conexão '%2' não é um número de segundos de 1 a %3.")
                                 .arg(fileName, text)
                                 .arg(kLongest));
    return seconds;
}

// How long a report run waits for a free connection, in whole seconds: the default when the file
// gives none.
int freeConnectionWaitIn(const QSettings& file, const QString& fileName)
{
    constexpr int kLongest = 3600;
    const QString text =
        file.value(QStringLiteral("database/free-connection-wait")).toString().trimmed();
    if (text.isEmpty())
        return db::SessionSlot::kDefaultFreeConnectionWaitSeconds;
    bool ok = false;
    const int seconds = text.toInt(&ok);
    // Zero is a valid answer here, so the lower bound is 0 and only negative numbers fall below
    // it.
    if (!ok || seconds < 0 || seconds > kLongest)
        throw rtl::Exception(QStringLiteral("Configuração inválida em '%1': a espera por uma "
                                            "conexão livre '%2' não é um número de segundos de 0 "
                                            "a %3.")
                                 .arg(fileName, text)
                                 .arg(kLongest));
    return seconds;
}

// The value of `section/name` as the file's line gives it, from the "=" to the line end.
QString lineValue(const QString& fileName, const QString& key)
{
    // Reads the file a second time, apart from QSettings, which has already split the value by
    // now. A file that cannot be opened gives an empty text, and textIn then joins the pieces
    // instead.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // "database/path" splits into the section "database" and the name "path".
    const QString section = key.section(u'/', 0, 0);
    const QString name = key.section(u'/', 1);
    QString current;
    QString value;
    for (QString line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        line = line.trimmed();
        // A byte order mark is no blank to trimmed(), and left in place it would keep a first line
        // such as "[database]" from being seen as a section.
        if (line.startsWith(u'\uFEFF'))
            line.remove(0, 1);
        if (line.startsWith(u'[') && line.endsWith(u']'))
            current = line.mid(1, line.size() - 2).trimmed();
        else if (const qsizetype equals = line.indexOf(u'=');
                 equals > 0 && current == section && line.left(equals).trimmed() == name)
            value = line.mid(equals + 1).trimmed();
    }
    // When the key stands more than once in its section, the last line wins; when it is not there,
    // the text is empty. Quotes and escapes come back as they stand in the line.
    return value;
}

// A text setting. QSettings reads a value with an unquoted comma as a list ("/data/a,b.sqlite"
// as "/data/a" and "b.sqlite"), and such a list as text is empty: a path or a name is one text,
// read whole from its line.
QString textIn(const QSettings& file, const QString& fileName, const QString& key,
               const QString& fallback = {})
{
    // The fallback stands in only for a key the file does not have.
    const QVariant value = file.value(key, fallback);
    if (value.metaType().id() != QMetaType::QStringList)
        return value.toString();
    const QString line = lineValue(fileName, key);
    // Joining the pieces is the second choice, since blanks that stood around the commas may be
    // gone from them.
    return line.isEmpty() ? value.toStringList().join(u',') : line;
}

// A value as QSettings reads it back whole: in double quotes, with its quotes, backslashes and
// line ends escaped, when it holds what would end or split it (";", ",", "=", a
// quote, a backslash, blanks at its ends); "@" doubled at its start, which QSettings would take
// for a type.
QString iniValue(const QString& value)
{
    QString text = value.startsWith(u'@') ? u'@' + value : value;
    static const QString kSpecial = QStringLiteral(";,=\"\\");
    // The comparison with the trimmed text finds blanks at the ends; the test below 0x20 finds
    // tabs and line ends inside.
    const bool quoted =
        text != text.trimmed() || std::any_of(text.cbegin(), text.cend(), [](QChar c) {
            return kSpecial.contains(c) || c.unicode() < 0x20;
        });
    if (!quoted)
        return text;
    // Each character is looked at once, so a backslash added here is not escaped again: C:\data
    // becomes "C:\\data", with its quotes. A value such as @x needs no quotes and has already left
    // as @@x.
    QString escaped;
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\')
            escaped += u'\\' + QString(c);
        else if (c == u'\n')
            escaped += QStringLiteral("\\n");
        else if (c == u'\r')
            escaped += QStringLiteral("\\r");
        else if (c == u'\t')
            escaped += QStringLiteral("\\t");
        else
            escaped += c;
    }
    return u'"' + escaped + u'"';
}

// Resolves against the executable's folder, not the working directory, and folds the "..": from
// /opt/ksv/bin, "../reports" gives /opt/ksv/reports. QCoreApplication must exist by then, as Qt
// knows the folder only through it.
QString besideExecutable(const QString& relative)
{
    return QDir::cleanPath(QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(relative));
}

} // namespace

// Only names the path; neither the folder nor the file need exist. Qt builds this location from
// the application's names, so those must be set before the first call.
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

// No file is no error here, but a file that exists and cannot be used still throws from read
// rather than giving way to the defaults.
HostSettings HostSettings::readDefaultFile()
{
    const QString fileName = defaultFileName();
    return QFileInfo::exists(fileName) ? read(fileName) : defaults();
}

HostSettings HostSettings::read(const QString& fileName)
{
    // QSettings takes a missing file for an empty one without an error, so without this check a
    // mistyped --config would run on the defaults.
    if (!QFileInfo::exists(fileName))
        throw rtl::Exception(
            QStringLiteral("O arquivo de configuração '%1' não foi encontrado.").arg(fileName));
    // The problem is the tail of a sentence that starts with the file's name; it gets a full stop
    // unless it already ends in a question mark.
    if (const QString problem = SettingsFileProblem(fileName); !problem.isEmpty())
        throw rtl::Exception(
            QStringLiteral("O arquivo de configuração '%1' %2").arg(fileName, problem) +
            (problem.endsWith(u'?') ? QString() : QStringLiteral(".")));
    QSettings file(fileName, QSettings::IniFormat);
    if (file.status() != QSettings::NoError)
        throw rtl::Exception(
            QStringLiteral("Não foi possível ler o arquivo de configuração '%1'.").arg(fileName));

    const HostSettings fallback = defaults();
    HostSettings settings;
    settings.database.dialect =
        dialectNamed(textIn(file, fileName, QStringLiteral("database/kind")), fileName);
    settings.database.database =
        textIn(file, fileName, QStringLiteral("database/path"), fallback.database.database);
    settings.database.hostName = textIn(file, fileName, QStringLiteral("database/host"));
    settings.database.port = portIn(file, fileName);
    settings.database.userName = textIn(file, fileName, QStringLiteral("database/user"));
    settings.database.connectTimeoutSeconds = connectTimeoutIn(file, fileName);
    settings.database.freeConnectionWaitSeconds = freeConnectionWaitIn(file, fileName);
    // A file that names a server user, or whose connection string holds a password, is kept to
    // its owner, however it was made.
    if (db::HoldsPassword(settings.database.database))
        OwnerOnlyFile::keepToOwner(
            fileName, QStringLiteral("guarda uma senha na cadeia de conexão do banco de dados"));
    else if (!settings.database.userName.isEmpty())
        OwnerOnlyFile::keepToOwner(
            fileName, QStringLiteral("nomeia um usuário do servidor de banco de dados"));
    settings.reportDirectory =
        textIn(file, fileName, QStringLiteral("reports/directory"), fallback.reportDirectory);
    settings.packageDirectory =
        textIn(file, fileName, QStringLiteral("packages/directory"), fallback.packageDirectory);
    settings.proposedOperator = textIn(file, fileName, QStringLiteral("session/operator"));
    settings.proposedBranch = textIn(file, fileName, QStringLiteral("session/branch"));
    return settings;
}

void HostSettings::writeNew(const QString& fileName) const
{
    // Must come before the open below, which truncates: this is the only step here that can refuse
    // a file that already exists.
    OwnerOnlyFile::create(fileName);
    QFile file(fileName);
    // Converted first so that the size compared below is in bytes: an accented letter takes two in
    // UTF-8.
    const QByteArray text = fileText().toUtf8();
    // QFile buffers what it writes, so a full disk may show only at the flush. The checks stop at
    // the first failure, and errorString then tells of that step.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size() ||
        !file.flush())
        throw rtl::Exception(
            QStringLiteral("Não foi possível gravar o arquivo de configuração '%1': %2")
                .arg(fileName, file.errorString()));
    file.close();
    OwnerOnlyFile::restrict(fileName);
}

QString HostSettings::fileText() const
{
    QString text = QStringLiteral(
        "; Configuração do ksv-host. Só valem as seções e as chaves abaixo; uma chave vazia\n"
        "; fica com o padrão. Linhas que começam com ';' ou '#' são comentários.\n");
    QString section;
    // A heading is written whenever the section changes, so the list must keep the keys of one
    // section together, or its heading would appear twice.
    for (const SettingsKeys::Key& key : SettingsKeys::all()) {
        if (key.section != section) {
            section = key.section;
            text += QStringLiteral("\n[%1]\n").arg(section);
        }
        // One arg call with all three texts fills the places in a single pass, so a "%2" inside a
        // path stays as it is.
        text += QStringLiteral("; %1\n%2=%3\n")
                    .arg(key.comment, key.name, iniValue(valueOf(key.section, key.name)));
    }
    return text;
}

// A new key needs a branch here as well as a line in read; without the branch it is written with
// an empty value.
QString HostSettings::valueOf(const QString& section, const QString& name) const
{
    const QString key = section + u'/' + name;
    if (key == u"database/kind")
        return dialectName(database.dialect);
    if (key == u"database/path")
        return database.database;
    if (key == u"database/host")
        return database.hostName;
    // The -1 that stands for no port is written as an empty value, which portIn turns back into
    // -1.
    if (key == u"database/port")
        return database.port > 0 ? QString::number(database.port) : QString();
    if (key == u"database/user")
        return database.userName;
    if (key == u"database/connect-timeout")
        return QString::number(database.connectTimeoutSeconds);
    if (key == u"database/free-connection-wait")
        return QString::number(database.freeConnectionWaitSeconds);
    if (key == u"reports/directory")
        return reportDirectory;
    if (key == u"packages/directory")
        return packageDirectory;
    if (key == u"session/operator")
        return proposedOperator;
    if (key == u"session/branch")
        return proposedBranch;
    return {};
}
