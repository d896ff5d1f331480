#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace qr {

// The values a report's query parameters are bound to, by name (without the ':'). Names compare
// without regard to case, as the query's placeholders do. Dates are QDate/QDateTime or
// rtl::TDateTime; texts QString or rtl::AnsiString.
class ParameterValues {
public:
    struct Entry {
        QString name;
        QVariant value;
    };

    void set(const QString& name, const QVariant& value);
    bool contains(const QString& name) const;
    // The value of that name, a null QVariant when there is none.
    QVariant value(const QString& name) const;

    const QList<Entry>& entries() const { return entries_; }
    bool isEmpty() const { return entries_.isEmpty(); }

private:
    const Entry* find(const QString& name) const;

    QList<Entry> entries_;
};

} // namespace qr
