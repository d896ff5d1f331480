/*
 * Sends shown and notified messages alike to the standard error, leaving out their titles, and
 * keeps the text of the errors alone in a list.
 */
#include "BatchPresenter.h"

#include <QTextStream>

void BatchPresenter::show(Kind kind, const QString&, const QString& text)
{
    write(kind, text);
}

void BatchPresenter::notify(Kind kind, const QString&, const QString& text)
{
    write(kind, text);
}

void BatchPresenter::write(Kind kind, const QString& text)
{
    QTextStream err(stderr);
    switch (kind) {
    case Kind::Error:
        errors_.append(text);
        err << QStringLiteral("Erro: ");
        break;
    case Kind::Warning:
        err << QStringLiteral("Aviso: ");
        break;
    case Kind::Information:
        break;
    }
    err << text << Qt::endl;
}
