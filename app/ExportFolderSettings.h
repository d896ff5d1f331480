#pragma once

#include <QObject>
#include <QString>

// The folder an operator last saved an export in, kept from one run of the host to the next:
// in an INI file of the user's settings folder (defaultFileName()), under the operator's code,
// so each operator who signs in on this account finds the dialogs where he left them.
class ExportFolderSettings : public QObject {
    Q_OBJECT

public:
    explicit ExportFolderSettings(QString operatorCode, QString fileName = defaultFileName(),
                                  QObject* parent = nullptr);

    // The folder kept for the operator; empty when none is.
    QString Last() const;
    // Keeps the folder for the operator; a file that cannot be written is told on the log and
    // costs only the memory of the folder.
    void Remember(const QString& folder);

    static QString defaultFileName();

private:
    QString key() const;

    QString operatorCode_;
    QString fileName_;
};
