#pragma once

#include "vcl/TCustomMaskEdit.h"

namespace gul {

// An edit for a number written the pt-BR way ("1234,56"), right-aligned. Its text is what the
// user typed until the focus leaves it; then a number is rewritten with Decimals places ("150"
// becomes "150,00"), grouped by "." under Thousands or when the user wrote the groups ("1.500,5"
// becomes "1.500,50"), and led by "R$ " under Currency. An empty text stays empty, and a text
// that is no number is left as it stands.
class TNumberEdit : public vcl::TCustomMaskEdit {
    Q_OBJECT
    Q_PROPERTY(int Decimals READ Decimals WRITE SetDecimals)
    Q_PROPERTY(bool Currency READ Currency WRITE SetCurrency)
    Q_PROPERTY(bool Thousands READ Thousands WRITE SetThousands)

public:
    explicit TNumberEdit(QWidget* parent = nullptr);

    int Decimals() const { return decimals_; }
    void SetDecimals(int decimals);
    bool Currency() const { return currency_; }
    void SetCurrency(bool currency) { currency_ = currency; }
    bool Thousands() const { return thousands_; }
    void SetThousands(bool thousands) { thousands_ = thousands; }

    // The number the text holds: "150,5" is 150.5, and "1.234,50" or "R$ 12,00" read as the edit
    // writes them. 0 for an empty text, and also for a text that is no number (which typing
    // through Consiste::MaxNumber cannot give, but code may set).
    double GetNumber() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void formatToDecimals();

    int decimals_ = 2;
    bool currency_ = false;
    bool thousands_ = false;
};

} // namespace gul
