#include "gul/TNumberEdit.h"

#include "vcl/EventGuard.h"

#include <QFocusEvent>
#include <QLocale>

#include <optional>

namespace gul {

namespace {

const QLatin1String kCurrencySymbol("R$");

QLocale brazilianLocale()
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil);
}

std::optional<double> numberIn(QString text)
{
    text = text.trimmed();
    if (text.startsWith(kCurrencySymbol))
        text = text.mid(kCurrencySymbol.size()).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    QLocale locale = brazilianLocale();
    bool ok = false;
    const double number = locale.toDouble(text, &ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

} // namespace

TNumberEdit::TNumberEdit(QWidget* parent) : vcl::TCustomMaskEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Installed after the toolkit's own watcher, so it sees the focus leave first: OnExit then
    // reads the text the edit ends with.
    installEventFilter(this);
}

void TNumberEdit::SetDecimals(int decimals)
{
    decimals_ = qMax(0, decimals);
}

double TNumberEdit::GetNumber() const
{
    return numberIn(Text().toUnicode()).value_or(0.0);
}

bool TNumberEdit::eventFilter(QObject* watched, QEvent* event)
{
    // A context menu opening over the edit is no leaving it.
    if (watched == this && event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
        vcl::RunGuarded([this] { formatToDecimals(); });
    return vcl::TCustomMaskEdit::eventFilter(watched, event);
}

void TNumberEdit::formatToDecimals()
{
    const std::optional<double> number = numberIn(Text().toUnicode());
    if (!number)
        return;
    QLocale locale = brazilianLocale();
    // Grouped as typed: under Thousands always, else when the operator wrote the groups.
    if (!thousands_ && !Text().toUnicode().contains(locale.groupSeparator()))
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = locale.toString(*number, 'f', decimals_);
    // A negative number that rounds to zero is zero: written without a sign ("0,00", not "-0,00").
    if (locale.toDouble(text) == 0.0)
        text = locale.toString(0.0, 'f', decimals_);
    if (currency_)
        text = kCurrencySymbol + QLatin1Char(' ') + text;
    SetText(rtl::AnsiString::fromUnicode(text));
}

} // namespace gul
