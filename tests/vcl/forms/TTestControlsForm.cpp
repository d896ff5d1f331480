/*
 * Handlers that log their call to events() and then act: they change the key, throw or move the
 * focus, as the test has arranged. Logging comes first, so a call shows up even when the handler
 * ends in an exception.
 */
#include "TTestControlsForm.h"

#include "rtl/Exception.h"

TTestControlsForm::TTestControlsForm(QWidget* parent) : vcl::TForm(parent)
{
}

void TTestControlsForm::rbtClick(QObject* Sender)
{
    events_.append(QStringLiteral("click %1").arg(Sender->objectName()));
}

void TTestControlsForm::edtKeyPress(QObject* Sender, char& Key)
{
    events_.append(QStringLiteral("key %1 %2").arg(Sender->objectName()).arg(int(Key)));
    switch (Key) {
    case '-':
        Key = 0;
        return;
    case 'a':
        Key = 'b';
        return;
    case 'x':
        // Abort() leaves by throwing, so control does not run on into the case for '!'.
        rtl::Abort();
    case '!':
        throw rtl::Exception(QStringLiteral("Falha de teste no teclado."));
    default:
        return;
    }
}

void TTestControlsForm::edtExit(QObject* Sender)
{
    events_.append(QStringLiteral("exit %1").arg(Sender->objectName()));
    if (!holdFocusOnExit)
        return;
    // The focus has to move before Abort(), which throws and ends the handler.
    static_cast<QWidget*>(Sender)->setFocus(Qt::OtherFocusReason);
    rtl::Abort();
}

void TTestControlsForm::cbbChange(QObject* Sender)
{
    events_.append(QStringLiteral("change %1").arg(Sender->objectName()));
}

void TTestControlsForm::btnClick(QObject* Sender)
{
    events_.append(QStringLiteral("click %1").arg(Sender->objectName()));
    switch (clickOutcome_) {
    case ClickOutcome::Record:
        return;
    case ClickOutcome::Abort:
        rtl::Abort();
    case ClickOutcome::Fail:
        throw rtl::Exception(QStringLiteral("Falha de teste no clique."));
    }
}
