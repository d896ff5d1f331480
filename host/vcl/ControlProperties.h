#pragma once

#include "vcl/ControlCommon.h"

// The published settings and events that every control shares, declared once for control
// classes that derive from different Qt widgets (Qt allows a class one QObject base, so they
// can't come from a common base class). A control class writes VCL_CONTROL in its body, after
// Q_OBJECT, and VCL_WIN_CONTROL after it when it takes the focus; each constructor initialises
// `common_` with the control's ControlTraits. Both macros leave the class in a private section.

// clang-format off
#define VCL_CONTROL                                                                                \
    Q_PROPERTY(int Left READ Left WRITE SetLeft)                                                   \
    Q_PROPERTY(int Top READ Top WRITE SetTop)                                                      \
    Q_PROPERTY(int Width READ Width WRITE SetWidth)                                                \
    Q_PROPERTY(int Height READ Height WRITE SetHeight)                                             \
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)                                         \
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)                                         \
    Q_PROPERTY(rtl::AnsiString Hint READ Hint WRITE SetHint)                                       \
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)                                      \
    Q_PROPERTY(bool ParentShowHint READ ParentShowHint WRITE SetParentShowHint)                    \
    Q_PROPERTY(vcl::TFont* Font READ Font)                                                         \
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)                                \
    Q_PROPERTY(vcl::TColor Color READ Color WRITE SetColor)                                        \
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)                             \
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)                                                      \
    Q_PROPERTY(vcl::TMethod OnClick READ OnClick WRITE SetOnClick)                                 \
                                                                                                   \
public:                                                                                            \
    int Left() const { return common_.Geometry().Left(); }                                         \
    void SetLeft(int value) { common_.Geometry().SetLeft(value); }                                 \
    int Top() const { return common_.Geometry().Top(); }                                           \
    void SetTop(int value) { common_.Geometry().SetTop(value); }                                   \
    int Width() const { return common_.Geometry().Width(); }                                       \
    void SetWidth(int value) { common_.Geometry().SetWidth(value); }                               \
    int Height() const { return common_.Geometry().Height(); }                                     \
    void SetHeight(int value) { common_.Geometry().SetHeight(value); }                             \
    bool Enabled() const { return common_.Enabled(); }                                             \
    void SetEnabled(bool value) { common_.SetEnabled(value); }                                     \
    bool Visible() const { return common_.Visible(); }                                             \
    void SetVisible(bool value) { common_.SetVisible(value); }                                     \
    rtl::AnsiString Hint() const { return common_.Hint(); }                                        \
    void SetHint(const rtl::AnsiString& value) { common_.SetHint(value); }                         \
    bool ShowHint() const { return common_.ShowHint(); }                                           \
    void SetShowHint(bool value) { common_.SetShowHint(value); }                                   \
    bool ParentShowHint() const { return common_.ParentShowHint(); }                               \
    void SetParentShowHint(bool value) { common_.SetParentShowHint(value); }                       \
    vcl::TFont* Font() { return common_.Font(); }                                                  \
    bool ParentFont() const { return common_.ParentFont(); }                                       \
    void SetParentFont(bool value) { common_.SetParentFont(value); }                               \
    vcl::TColor Color() const { return common_.Color(); }                                          \
    void SetColor(vcl::TColor value) { common_.SetColor(value); }                                  \
    bool ParentColor() const { return common_.ParentColor(); }                                     \
    void SetParentColor(bool value) { common_.SetParentColor(value); }                             \
    int Tag() const { return common_.Tag(); }                                                      \
    void SetTag(int value) { common_.SetTag(value); }                                              \
    vcl::TMethod OnClick() const { return common_.OnClick(); }                                     \
    void SetOnClick(const vcl::TMethod& value) { common_.SetOnClick(value); }                      \
    vcl::ControlCommon& Common() { return common_; }                                               \
                                                                                                   \
private:                                                                                           \
    vcl::ControlCommon common_;

// Adds no state: its accessors use the common_ that VCL_CONTROL declares, so the class needs that
// macro as well. The control's traits must have windowed set for these members to work. Without it
// the event bridge raises no OnEnter or OnExit and passes typed keys by OnKeyPress, the focus
// policy stays NoFocus whatever TabStop says, and CanFocus() is false, which makes SetFocus() do
// nothing. TabOrder reads -1 until it is set, and setting it here only stores the number; TabStop
// takes effect at once through the focus policy.
#define VCL_WIN_CONTROL                                                                            \
    Q_PROPERTY(int TabOrder READ TabOrder WRITE SetTabOrder)                                       \
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)                                         \
    Q_PROPERTY(vcl::TMethod OnEnter READ OnEnter WRITE SetOnEnter)                                 \
    Q_PROPERTY(vcl::TMethod OnExit READ OnExit WRITE SetOnExit)                                    \
    Q_PROPERTY(vcl::TMethod OnKeyPress READ OnKeyPress WRITE SetOnKeyPress)                        \
                                                                                                   \
public:                                                                                            \
    int TabOrder() const { return common_.TabOrder(); }                                            \
    void SetTabOrder(int value) { common_.SetTabOrder(value); }                                    \
    bool TabStop() const { return common_.TabStop(); }                                             \
    void SetTabStop(bool value) { common_.SetTabStop(value); }                                     \
    vcl::TMethod OnEnter() const { return common_.OnEnter(); }                                     \
    void SetOnEnter(const vcl::TMethod& value) { common_.SetOnEnter(value); }                      \
    vcl::TMethod OnExit() const { return common_.OnExit(); }                                       \
    void SetOnExit(const vcl::TMethod& value) { common_.SetOnExit(value); }                        \
    vcl::TMethod OnKeyPress() const { return common_.OnKeyPress(); }                               \
    void SetOnKeyPress(const vcl::TMethod& value) { common_.SetOnKeyPress(value); }                \
    bool CanFocus() const { return common_.CanFocus(); }                                           \
    bool Focused() const { return common_.Focused(); }                                             \
    void SetFocus() { common_.SetFocus(); }                                                        \
                                                                                                   \
private:
// clang-format on
