#pragma once

#include "qr/FieldFormat.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <QVariant>

#include <optional>

namespace qr {

// Turns the values a query gives (or a report parameter holds) into pt-BR text, and reads the
// amounts that subtotals add up. Money is counted in whole cents so that a total always equals the
// sum of the amounts printed above it.
class ValueFormatter {
public:
    ValueFormatter();

    // The text printed on a page: money and integers with the thousands dot.
    QString display(const QVariant& value, FieldFormat format) const;
    // The text written to a CSV cell: numbers without the thousands dot, so a spreadsheet reads
    // them as numbers.
    QString csv(const QVariant& value, FieldFormat format) const;

    // The amount a subtotal adds (cents for money); nothing for a null or unreadable value.
    std::optional<qint64> amount(const QVariant& value, FieldFormat format) const;
    QString displayAmount(qint64 amount, FieldFormat format) const;

    // A date from a QDate/QDateTime, an ISO or dd/mm/yyyy text, or a count of days since
    // 1899-12-30 (the host's date-time).
    static QDate toDate(const QVariant& value);

private:
    std::optional<double> toNumber(const QVariant& value) const;
    QString codes(const QString& list) const;

    QLocale locale_;
};

} // namespace qr
