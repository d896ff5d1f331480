/*
 * Reads and writes one INI entry, addressed as operator code, slash, key. No copy of the value is
 * held here: Last and Remember each open the file anew.
 */
#include "OperatorSetting.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

OperatorSetting::OperatorSetting(QString operatorCode, QString key, QString fileName,
                                 QObject* parent)
    : QObject(parent), operatorCode_(std::move(operatorCode)), key_(std::move(key)),
      fileName_(std::move(fileName))
{
}

QString OperatorSetting::defaultFileName()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .absoluteFilePath(QStringLiteral("ksv-host-operadores.ini"));
}

// One group per operator; QSettings writes a code that is no plain key in its escaped form.
QString OperatorSetting::key() const
{
    return QStringLiteral("%1/%2").arg(operatorCode_, key_);
}

QString OperatorSetting::Last() const
{
    if (operatorCode_.isEmpty())
        return {};
    const QSettings file(fileName_, QSettings::IniFormat);
    return file.value(key()).toString();
}

void OperatorSetting::Remember(const QString& value)
{
    // An empty value is not written, so the earlier choice stays instead of being cleared; without
    // an operator there is no group to write under.
    if (operatorCode_.isEmpty() || value.isEmpty())
        return;
    QDir().mkpath(QFileInfo(fileName_).absolutePath());
    QSettings file(fileName_, QSettings::IniFormat);
    file.setValue(key(), value);
    // Forces the write now, so that status() below can tell whether it worked.
    file.sync();
    if (file.status() != QSettings::NoError)
        qWarning("ksv-host: cannot keep %s in %s", qUtf8Printable(key_), qUtf8Printable(fileName_));
}
