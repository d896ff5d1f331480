#pragma once

#include "vcl/ControlProperties.h"

#include <QGroupBox>

namespace vcl {

// A framed box with a caption that holds other controls; its radio buttons form one group.
class TGroupBox : public QGroupBox {
    Q_OBJECT
    VCL_CONTROL
    VCL_WIN_CONTROL
    Q_PROPERTY(rtl::AnsiString Caption READ Caption WRITE SetCaption)

public:
    explicit TGroupBox(QWidget* parent = nullptr);

    rtl::AnsiString Caption() const;
    void SetCaption(const rtl::AnsiString& caption);
};

} // namespace vcl
