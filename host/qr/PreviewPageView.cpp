/*
 * Turns left-button presses and drags on the page into signals, and leaves other buttons to
 * QLabel.
 */
#include "qr/PreviewPageView.h"

#include <QMouseEvent>

namespace qr {

PreviewPageView::PreviewPageView(QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("lblPaginaVisualizada"));
}

void PreviewPageView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QLabel::mousePressEvent(event);
    emit pressed(event->position(), event->modifiers());
}

void PreviewPageView::mouseMoveEvent(QMouseEvent* event)
{
    // A move event names no button of its own, so the buttons held down are tested instead.
    if (!(event->buttons() & Qt::LeftButton))
        return QLabel::mouseMoveEvent(event);
    emit dragged(event->position());
}

} // namespace qr
