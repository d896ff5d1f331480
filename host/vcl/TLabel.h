#pragma once

#include "vcl/ControlProperties.h"

#include <QLabel>
#include <QPointer>

namespace vcl {

// A caption on a form. With AutoSize (the default) it takes the size of its text, once its
// definition has given it all its settings.
class TLabel : public QLabel {
    Q_OBJECT
    VCL_CONTROL
    Q_PROPERTY(rtl::AnsiString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(vcl::TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
    Q_PROPERTY(QWidget* FocusControl READ FocusControl WRITE SetFocusControl)

public:
    explicit TLabel(QWidget* parent = nullptr);

    rtl::AnsiString Caption() const;
    void SetCaption(const rtl::AnsiString& caption);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);
    bool WordWrap() const { return wordWrap(); }
    void SetWordWrap(bool wrap);
    // The control that takes the focus for the label.
    QWidget* FocusControl() const { return focusControl_; }
    void SetFocusControl(QWidget* control);

protected:
    bool event(QEvent* event) override;
    void customEvent(QEvent* event) override;

private:
    void fitText();

    bool autoSize_ = true;
    TAlignment alignment_ = taLeftJustify;
    QPointer<QWidget> focusControl_;
};

} // namespace vcl
