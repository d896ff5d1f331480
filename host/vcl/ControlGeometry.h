#pragma once

class QWidget;

namespace vcl {

// A control's place and size in its parent, in pixels.
class ControlGeometry {
public:
    explicit ControlGeometry(QWidget* control) : control_(control) {}

    int Left() const;
    void SetLeft(int left);
    int Top() const;
    void SetTop(int top);
    int Width() const;
    void SetWidth(int width);
    int Height() const;
    void SetHeight(int height);

private:
    QWidget* control_;
};

} // namespace vcl
