/*
 * Hands the base class a fixed setting name and adds nothing else.
 */
#include "ExportFolderSettings.h"

ExportFolderSettings::ExportFolderSettings(QString operatorCode, QString fileName, QObject* parent)
    : OperatorSetting(std::move(operatorCode), QStringLiteral("pasta-exportacao"),
                      std::move(fileName), parent)
{
}
