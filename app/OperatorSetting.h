#pragma once

#include <QObject>
#include <QString>

// One choice of an operator kept from one run of the host to the next: in an INI file of the
// user's settings folder (defaultFileName()), under the operator's code and the choice's key, so
// each operator who signs in on this account finds it as he left it.
class OperatorSetting : public QObject {
    Q_OBJECT

public:
    OperatorSetting(QString operatorCode, QString key, QString fileName = defaultFileName(),
                    QObject* parent = nullptr);

    // The value kept for the operator; empty when none is.
    QString Last() const;
    // Keeps the value for the operator; a file that cannot be written is told on the log and
    // costs only the memory of the value.
    void Remember(const QString& value);

    static QString defaultFileName();

private:
    QString key() const;

    QString operatorCode_;
    QString key_;
    QString fileName_;
};
