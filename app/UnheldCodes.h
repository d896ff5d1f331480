#pragma once

#include <QString>
#include <QStringList>

// The codes of the database that the host's Windows-1252 text cannot hold (a character such as
// 名, Ł or an emoji): the signed-in operator's companies, the branches and the cost centres. Such a
// code would become another code ("?4"), so the lists and the reports leave it out; this says
// which, so the operator is told once at sign-in rather than finding rows missing.
class UnheldCodes {
public:
    QStringList companies;
    QStringList branches;
    QStringList costCentres;

    // Reads them on the Qt connection of that name; a query that fails gives no codes (the
    // screens meet the same failure and tell it).
    static UnheldCodes read(const QString& connectionName, const QString& operatorCode);

    bool isEmpty() const
    {
        return companies.isEmpty() && branches.isEmpty() && costCentres.isEmpty();
    }
    // What the operator reads; empty when there is nothing to tell.
    QString notice() const;
};
