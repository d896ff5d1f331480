#pragma once

#include "qr/ReportDefinition.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qr {

// The reports of one report code ("KSV714"), as its definition file holds them. Titles are unique
// without regard to case: the report screen lists and picks reports by title.
struct ReportCatalog {
    QString code;
    QList<ReportDefinition> reports;

    // A code is a plain name of ASCII letters, digits and "_" (at most 64): it names the
    // definition file, and a code that could hold a separator or ".." could leave the folder.
    static bool isValidCode(const QString& code);

    QStringList titles() const;
    // The report of that title, null when none.
    const ReportDefinition* find(const QString& title) const;
    // Adds a copy of the report `sourceTitle` under `newTitle` and returns it. Throws ReportError
    // when the source is missing or the new title is empty or already taken.
    const ReportDefinition& addCopy(const QString& sourceTitle, const QString& newTitle);

    friend bool operator==(const ReportCatalog&, const ReportCatalog&) = default;
};

} // namespace qr
