/*
 * Composes the about text and shows it in a modal message box, preferring the toolkit
 * application's title to Qt's application name.
 */
#include "ksv/Sobre.h"

#include "vcl/DialogWindow.h"
#include "vcl/TApplication.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>

namespace Sobre {

namespace {

constexpr int kIconSide = 64;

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
    // Without a version the title stands alone, with no empty "Versão" line.
    if (version.isEmpty())
        return applicationTitle();
    // Both values go in at once, so a "%2" inside the title is not replaced.
    return QStringLiteral("%1\nVersão %2").arg(applicationTitle(), version);
}

void ShowAboutBox(QWidget* parent)
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Sobre %1").arg(applicationTitle()),
                    AboutText(), QMessageBox::Ok, parent);
    // The program's own icon beside its name, as in every about box.
    if (const QIcon icon = QApplication::windowIcon(); !icon.isNull())
        box.setIconPixmap(icon.pixmap(kIconSide));
    vcl::ExecMessageBox(box);
}

} // namespace Sobre
