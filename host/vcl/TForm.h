#pragma once

#include "rtl/AnsiString.h"
#include "vcl/PlaceAndSize.h"
#include "vcl/TFont.h"
#include "vcl/TMethod.h"
#include "vcl/Types.h"

#include <QWidget>

#include <memory>

class QMdiSubWindow;

namespace vcl {

class ClassRegistry;
class ControlCommon;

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
    TFormStyle FormStyle() const;
    void SetFormStyle(TFormStyle formStyle);
    TFormBorderStyle BorderStyle() const;
    void SetBorderStyle(TFormBorderStyle borderStyle);
    KSV_PLACE_AND_SIZE
    int ClientWidth() const;
    void SetClientWidth(int width);
    int ClientHeight() const;
    void SetClientHeight(int height);
    bool Visible() const;
    // While the form is being made, only notes the wish: the window shows once OnCreate ran.
    void SetVisible(bool visible);
    TColor Color() const;
    void SetColor(TColor color);
    TFont* Font();
    rtl::AnsiString Hint() const;
    void SetHint(const rtl::AnsiString& hint);
    bool ShowHint() const;
    void SetShowHint(bool showHint);
    int PixelsPerInch() const;
    void SetPixelsPerInch(int pixelsPerInch);
    int TextHeight() const;
    void SetTextHeight(int textHeight);
    int Tag() const;
    void SetTag(int tag);
    // The control that holds the focus when the window first shows; without one (or when it
    // cannot take the focus then), the first control in tab order.
    QWidget* ActiveControl() const;
    void SetActiveControl(QWidget* control);

    TMethod OnCreate() const;
    void SetOnCreate(const TMethod& handler);
    TMethod OnActivate() const;
    void SetOnActivate(const TMethod& handler);
    // Handler (QObject* Sender, vcl::TCloseAction& Action): may change what closing does.
    TMethod OnClose() const;
    void SetOnClose(const TMethod& handler);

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
    QMdiSubWindow* MdiChildWindow() const;
    ControlCommon& Common();

    QSize sizeHint() const override;

protected:
    bool focusNextPrevChild(bool next) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d_;
};

// The form a control stands in, or null.
TForm* GetParentForm(const QWidget* control);

} // namespace vcl
