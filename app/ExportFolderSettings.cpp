#include "ExportFolderSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

ExportFolderSettings::ExportFolderSettings(QString operatorCode, QString fileName, QObject* parent)
    : QObject(parent), operatorCode_(std::move(operatorCode)), fileName_(std::move(fileName))
{
}

QString ExportFolderSettings::defaultFileName()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .absoluteFilePath(QStringLiteral("ksv-host-operadores.ini"));
}

// One group per operator; QSettings writes a code that is no plain key in its escaped form.
QString ExportFolderSettings::key() const
{
    return QStringLiteral("%1/pasta-exportacao").arg(operatorCode_);
}

QString ExportFolderSettings::Last() const
{
    if (operatorCode_.isEmpty())
        return {};
    const QSettings file(fileName_, QSettings::IniFormat);
    return file.value(key()).toString();
}

void ExportFolderSettings::Remember(const QString& folder)
{
    if (operatorCode_.isEmpty() || folder.isEmpty())
        return;
    QDir().mkpath(QFileInfo(fileName_).absolutePath());
    QSettings file(fileName_, QSettings::IniFormat);
    file.setValue(key(), folder);
    file.sync();
    if (file.status() != QSettings::NoError)
        qWarning("ksv-host: cannot keep the export folder in %s", qUtf8Printable(fileName_));
}
