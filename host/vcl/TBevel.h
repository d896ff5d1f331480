#pragma once

#include "vcl/ControlProperties.h"

#include <QWidget>

namespace vcl {

// A bevelled line or box that separates parts of a form.
class TBevel : public QWidget {
    Q_OBJECT
    VCL_CONTROL
    Q_PROPERTY(vcl::TBevelShape Shape READ Shape WRITE SetShape)
    Q_PROPERTY(vcl::TBevelStyle Style READ Style WRITE SetStyle)

public:
    explicit TBevel(QWidget* parent = nullptr);

    TBevelShape Shape() const { return shape_; }
    void SetShape(TBevelShape shape);
    TBevelStyle Style() const { return style_; }
    void SetStyle(TBevelStyle style);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TBevelShape shape_ = bsBox;
    TBevelStyle style_ = bsLowered;
};

} // namespace vcl
