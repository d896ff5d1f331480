/*
 * Event handlers that pass the sending control to the host's date and number checks and note their
 * progress in events_, so the order of the entries tells how far a handler got.
 */
#include "TGulControlsForm.h"

#include "gul/Consiste.h"

TGulControlsForm::TGulControlsForm(QWidget* parent) : vcl::TForm(parent)
{
}

void TGulControlsForm::depExit(QObject* Sender)
{
    events_.append(QStringLiteral("exit %1").arg(Sender->objectName()));
    // If the check throws, the entry below is not written and "exit" stands without its "checked".
    qobject_cast<gul::TDateEditPlus*>(Sender)->CheckValidDate();
    events_.append(QStringLiteral("checked %1").arg(Sender->objectName()));
}

void TGulControlsForm::nedKeyPress(QObject* Sender, char& Key)
{
    const auto* edit = qobject_cast<gul::TNumberEdit*>(Sender);
    Consiste::MaxNumber(edit->Text(), 10, 2, rtl::AnsiString(std::string(1, Key)), edit->SelStart(),
                        edit->SelLength());
}

void TGulControlsForm::nedExit(QObject* Sender)
{
    const auto* edit = qobject_cast<gul::TNumberEdit*>(Sender);
    events_.append(
        QStringLiteral("exit %1 %2").arg(Sender->objectName(), edit->Text().toUnicode()));
}

void TGulControlsForm::btnListaClick(QObject* Sender)
{
    events_.append(QStringLiteral("click %1").arg(Sender->objectName()));
}
