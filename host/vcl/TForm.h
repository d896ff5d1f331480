#pragma once

#include "rtl/AnsiString.h"
#include "vcl/ControlCommon.h"
#include "vcl/TMethod.h"
#include "vcl/Types.h"

#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

namespace vcl {

class ClassRegistry;

// A form: a window whose components its definitions make (base class's first) and whose
// handlers they bind by name. An fsMDIChild form stands in an MDI child window of the host's
// frame. Left, Top, Width and Height are the window's; ClientWidth and ClientHeight are the form's
// own area, which is this widget. Forms are made by TApplication::CreateForm.
class TForm : public QWidget {
    Q_OBJECT
    Q_PROPERTY(rtl::AnsiString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(vcl::TFormStyle FormStyle READ FormStyle WRITE SetFormStyle)
    Q_PROPERTY(vcl::TFormBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(int Left READ Left WRITE SetLeft)
    Q_PROPERTY(int Top READ Top WRITE SetTop)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(int ClientWidth READ ClientWidth WRITE SetClientWidth)
    Q_PROPERTY(int ClientHeight READ ClientHeight WRITE SetClientHeight)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(vcl::TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(vcl::TFont* Font READ Font)
    Q_PROPERTY(rtl::AnsiString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(int PixelsPerInch READ PixelsPerInch WRITE SetPixelsPerInch)
    Q_PROPERTY(int TextHeight READ TextHeight WRITE SetTextHeight)
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
    Q_PROPERTY(QWidget* ActiveControl READ ActiveControl WRITE SetActiveControl)
    Q_PROPERTY(vcl::TMethod OnCreate READ OnCreate WRITE SetOnCreate)
    Q_PROPERTY(vcl::TMethod OnActivate READ OnActivate WRITE SetOnActivate)
    Q_PROPERTY(vcl::TMethod OnClose READ OnClose WRITE SetOnClose)

public:
    Q_INVOKABLE explicit TForm(QWidget* parent = nullptr);
    ~TForm() override;

    rtl::AnsiString Caption() const;
    void SetCaption(const rtl::AnsiString& caption);
    TFormStyle FormStyle() const { return formStyle_; }
    void SetFormStyle(TFormStyle formStyle);
    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle borderStyle);
    int Left() const;
    void SetLeft(int left);
    int Top() const;
    void SetTop(int top);
    int Width() const;
    void SetWidth(int width);
    int Height() const;
    void SetHeight(int height);
    int ClientWidth() const { return clientSize_.width(); }
    void SetClientWidth(int width);
    int ClientHeight() const { return clientSize_.height(); }
    void SetClientHeight(int height);
    bool Visible() const { return visible_; }
    // While the form is being made, only notes the wish: the window shows once OnCreate ran.
    void SetVisible(bool visible);
    TColor Color() const { return common_.Color(); }
    void SetColor(TColor color) { common_.SetColor(color); }
    TFont* Font() { return common_.Font(); }
    rtl::AnsiString Hint() const { return common_.Hint(); }
    void SetHint(const rtl::AnsiString& hint) { common_.SetHint(hint); }
    bool ShowHint() const { return common_.ShowHint(); }
    void SetShowHint(bool showHint) { common_.SetShowHint(showHint); }
    int PixelsPerInch() const { return pixelsPerInch_; }
    void SetPixelsPerInch(int pixelsPerInch) { pixelsPerInch_ = pixelsPerInch; }
    int TextHeight() const { return textHeight_; }
    void SetTextHeight(int textHeight) { textHeight_ = textHeight; }
    int Tag() const { return common_.Tag(); }
    void SetTag(int tag) { common_.SetTag(tag); }
    // The control that holds the focus when the window first shows; without one (or when it
    // cannot take the focus then), the first control in tab order.
    QWidget* ActiveControl() const { return activeControl_; }
    void SetActiveControl(QWidget* control) { activeControl_ = control; }

    TMethod OnCreate() const { return onCreate_; }
    void SetOnCreate(const TMethod& handler) { onCreate_ = handler; }
    TMethod OnActivate() const { return onActivate_; }
    void SetOnActivate(const TMethod& handler) { onActivate_ = handler; }
    // Handler (QObject* Sender, vcl::TCloseAction& Action): may change what closing does.
    TMethod OnClose() const { return onClose_; }
    void SetOnClose(const TMethod& handler) { onClose_ = handler; }

    // Makes the window visible and brings it to the front, activating it.
    void Show();
    void Hide();
    // Closes as the platform does: OnClose chooses between hiding, minimising, freeing and
    // staying (an MDI child minimises unless told otherwise, any other form hides). A failure
    // in OnClose reaches the caller.
    void Close();

    // The making of the form: applies its definitions and runs OnCreate. A failure reaches the
    // caller. TApplication::CreateForm calls it with the classes it makes forms of, then
    // ShowIfVisible.
    void Construct(const ClassRegistry& classes);
    void ShowIfVisible();
    // Runs OnActivate; a failure reaches the caller.
    void DoActivate();

    // The window the form stands in: its MDI child window, or the form itself.
    QWidget* Window() const;
    QMdiSubWindow* MdiChildWindow() const { return subWindow_; }
    ControlCommon& Common() { return common_; }

    QSize sizeHint() const override;

protected:
    bool focusNextPrevChild(bool next) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void placeInMdiArea();
    void applyGeometry();
    void applyClientSize();
    void showWindow();
    void hideWindow();
    void focusFirstControl();
    TCloseAction defaultCloseAction() const;
    void perform(TCloseAction action);
    QSize frameExtent() const;

    ControlCommon common_;
    TFormStyle formStyle_ = fsNormal;
    TFormBorderStyle borderStyle_ = bsSizeable;
    QPoint position_;
    QSize clientSize_;
    bool visible_ = false;
    bool constructing_ = false;
    bool shownOnce_ = false;
    int pixelsPerInch_ = 96;
    int textHeight_ = 13;
    QPointer<QMdiSubWindow> subWindow_;
    QPointer<QWidget> activeControl_;
    TMethod onCreate_;
    TMethod onActivate_;
    TMethod onClose_;
};

// The form a control stands in, or null.
TForm* GetParentForm(const QWidget* control);

} // namespace vcl
