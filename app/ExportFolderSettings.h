#pragma once

#include "OperatorSetting.h"

// The folder an operator last saved an export in, kept from one run of the host to the next
// (an OperatorSetting), so each operator who signs in on this account finds the dialogs where he
// left them.
class ExportFolderSettings : public OperatorSetting {
    Q_OBJECT

public:
    explicit ExportFolderSettings(QString operatorCode, QString fileName = defaultFileName(),
                                  QObject* parent = nullptr);
};
