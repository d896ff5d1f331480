/*
 * Logs to the list kept by the base form with a "derived" prefix, so a test can tell which version
 * ran.
 */
#include "TTestDerivedForm.h"

TTestDerivedForm::TTestDerivedForm(QWidget* parent) : TTestBaseForm(parent)
{
}

void TTestDerivedForm::FormCreate(QObject* Sender)
{
    TTestBaseForm::FormCreate(Sender);
    record(QStringLiteral("derived FormCreate"));
}

void TTestDerivedForm::rbtListaClick(QObject* Sender)
{
    record(QStringLiteral("derived rbtListaClick %1").arg(Sender->objectName()));
}
