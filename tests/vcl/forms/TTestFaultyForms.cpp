/*
 * Two forms that count their living instances, up in the constructor and down in the destructor,
 * so a test can see whether a failed creation left one behind.
 */
#include "TTestFaultyForms.h"

#include "rtl/Exception.h"

TTestBrokenForm::TTestBrokenForm(QWidget* parent) : vcl::TForm(parent)
{
    ++living_;
}

TTestBrokenForm::~TTestBrokenForm()
{
    --living_;
}

TTestFailingForm::TTestFailingForm(QWidget* parent) : vcl::TForm(parent)
{
    ++living_;
}

TTestFailingForm::~TTestFailingForm()
{
    --living_;
}

void TTestFailingForm::FormCreate(QObject* Sender)
{
    static_cast<void>(Sender);
    throw rtl::Exception(QStringLiteral("Falha ao criar o formulário de teste."));
}
