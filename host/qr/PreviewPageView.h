#pragma once

#include <QLabel>

namespace qr {

// The page on screen, an image; it tells where the pointer presses and drags on it, in the
// image's own pixels, so the preview can choose rows there.
class PreviewPageView : public QLabel {
    Q_OBJECT

public:
    explicit PreviewPageView(QWidget* parent = nullptr);

signals:
    void pressed(QPointF at, Qt::KeyboardModifiers modifiers);
    void dragged(QPointF at);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
};

} // namespace qr
