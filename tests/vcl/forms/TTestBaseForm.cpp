/*
 * Handlers that append a line to events() when they run, so a test can compare which ones ran, for
 * which sender and in what order.
 */
#include "TTestBaseForm.h"

TTestBaseForm::TTestBaseForm(QWidget* parent) : vcl::TForm(parent)
{
}

void TTestBaseForm::FormCreate(QObject* Sender)
{
    record(QStringLiteral("base FormCreate, %1").arg(isVisible() ? "visible" : "hidden"));
    static_cast<void>(Sender);
}

void TTestBaseForm::FormActivate(QObject* Sender)
{
    record(QStringLiteral("FormActivate %1").arg(Sender->objectName()));
}

void TTestBaseForm::rbtTodasClick(QObject* Sender)
{
    record(QStringLiteral("base rbtTodasClick %1").arg(Sender->objectName()));
}

void TTestBaseForm::rbtListaClick(QObject* Sender)
{
    record(QStringLiteral("base rbtListaClick %1").arg(Sender->objectName()));
}

void TTestBaseForm::FormClose(QObject* Sender, vcl::TCloseAction& Action)
{
    record(QStringLiteral("FormClose %1").arg(Sender->objectName()));
    // Action is a reference, so the choice goes back to the closing code, which then hides the
    // form.
    Action = vcl::caHide;
}
