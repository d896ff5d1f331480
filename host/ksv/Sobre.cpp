/*
 * Builds the about text and shows it in a message box, with the title taken from the toolkit's
 * application while there is one and from Qt's application name otherwise.
 */
#include "ksv/Sobre.h"

#include "vcl/TApplication.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace Sobre {

namespace {

QString applicationTitle()
{
    if (const vcl::TApplication* application = vcl::Application())
        return application->Title().toUnicode();
    return QCoreApplication::applicationName();
}

} // namespace

QString AboutText()
{
    const QString version = QCoreApplication::applicationVersion();
    // Without a version the text is the title alone, with no "Versão" line.
    if (version.isEmpty())
        return applicationTitle();
    return QStringLiteral("%1\nVersão %2").arg(applicationTitle(), version);
}

void ShowAboutBox(QWidget* parent)
{
    QMessageBox::about(parent, QStringLiteral("Sobre %1").arg(applicationTitle()), AboutText());
}

} // namespace Sobre
