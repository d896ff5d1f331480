#pragma once

#include "vcl/ControlProperties.h"

#include <QRadioButton>

namespace vcl {

// A radio button. The radio buttons of one parent form one exclusive group, whose checked button
// is its tab stop. OnClick runs when the button becomes the checked one, whether the user or the
// code checks it, and not when a checked button is clicked again; nor while a definition is
// applied.
class TRadioButton : public QRadioButton {
    Q_OBJECT
    VCL_CONTROL
    VCL_WIN_CONTROL
    Q_PROPERTY(rtl::AnsiString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)

public:
    explicit TRadioButton(QWidget* parent = nullptr);

    rtl::AnsiString Caption() const;
    void SetCaption(const rtl::AnsiString& caption);
    bool Checked() const { return isChecked(); }
    // Checking a button unchecks the others of its group and then runs its OnClick; a failure
    // there reaches the caller.
    void SetChecked(bool checked);

private:
    void toggledByQt(bool checked);

    bool checkingByCode_ = false;
};

} // namespace vcl
