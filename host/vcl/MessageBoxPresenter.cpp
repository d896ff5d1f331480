#include "vcl/MessageBoxPresenter.h"

#include <QApplication>
#include <QMessageBox>

namespace vcl {

namespace {
QMessageBox::Icon iconOf(MessagePresenter::Kind kind)
{
    switch (kind) {
    case MessagePresenter::Kind::Information:
        return QMessageBox::Information;
    case MessagePresenter::Kind::Warning:
        return QMessageBox::Warning;
    case MessagePresenter::Kind::Error:
        break;
    }
    return QMessageBox::Critical;
}
} // namespace

void MessageBoxPresenter::show(Kind kind, const QString& title, const QString& text)
{
    QMessageBox box(iconOf(kind), title, text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

} // namespace vcl
