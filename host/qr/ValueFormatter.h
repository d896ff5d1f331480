#pragma once

#include "qr/Amount.h"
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

    // The amount a subtotal adds (cents for money), exactly as the value reads in decimal;
    // nothing for a null value or one that is not a number. A number too large to be held
    // raises ReportError: it must not drop out of a total unseen.
    std::optional<Amount> amount(const QVariant& value, FieldFormat format) const;
    // Whole, never rounded or cut: "235.999.999.999.999.764,00".
    QString displayAmount(const Amount& amount, FieldFormat format) const;

    // A date from a QDate/QDateTime, an ISO or dd/mm/yyyy text, or a count of days since
    // 1899-12-30 (the host's date-time).
    static QDate toDate(const QVariant& value);

private:
    enum class Reading { NotANumber, TooLarge, Read };
    Reading readAmount(const QVariant& value, FieldFormat format, Amount& amount) const;
    // The value as a plain decimal text ("-1234.56"); empty when it is not a number.
    QString decimalText(const QVariant& value) const;
    QString codes(const QString& list) const;

    QLocale locale_;
};

} // namespace qr
