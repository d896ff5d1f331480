#pragma once

#include <QObject>

// The enumerated types of the toolkit, named and numbered as the platform names them, so a
// definition can give them by key name. They share the one meta-namespace of `vcl`, which Qt
// allows only once, hence one header for all of them.

namespace vcl {
Q_NAMESPACE

// A colour as the platform numbers it: 0x00BBGGRR for a plain colour, or a system colour with the
// high byte set (0xFF000000 | the system colour's index).
enum TColor : int {
    clBlack = 0x000000,
    clMaroon = 0x000080,
    clGreen = 0x008000,
    clOlive = 0x008080,
    clNavy = 0x800000,
    clPurple = 0x800080,
    clTeal = 0x808000,
    clGray = 0x808080,
    clSilver = 0xC0C0C0,
    clRed = 0x0000FF,
    clLime = 0x00FF00,
    clYellow = 0x00FFFF,
    clBlue = 0xFF0000,
    clFuchsia = 0xFF00FF,
    clAqua = 0xFFFF00,
    clWhite = 0xFFFFFF,
    clNone = 0x1FFFFFFF,
    clDefault = 0x20000000,
    clScrollBar = static_cast<int>(0xFF000000),
    clBackground = static_cast<int>(0xFF000001),
    clActiveCaption = static_cast<int>(0xFF000002),
    clWindow = static_cast<int>(0xFF000005),
    clWindowText = static_cast<int>(0xFF000008),
    clBtnFace = static_cast<int>(0xFF00000F),
    clGrayText = static_cast<int>(0xFF000011),
    clBtnText = static_cast<int>(0xFF000012),
    clInfoText = static_cast<int>(0xFF000017),
    clInfoBk = static_cast<int>(0xFF000018),
};
Q_ENUM_NS(TColor)

enum TFontStyle { fsBold = 0x1, fsItalic = 0x2, fsUnderline = 0x4, fsStrikeOut = 0x8 };
Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
Q_FLAG_NS(TFontStyles)

enum TFontCharset : int {
    ANSI_CHARSET = 0,
    DEFAULT_CHARSET = 1,
    SYMBOL_CHARSET = 2,
};
Q_ENUM_NS(TFontCharset)

// The mouse cursor, in the platform's numbering.
enum TCursor : int {
    crDefault = 0,
    crArrow = -2,
    crIBeam = -4,
    crHourGlass = -11,
    crHandPoint = -21,
};
Q_ENUM_NS(TCursor)

enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
Q_ENUM_NS(TFormStyle)

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
Q_ENUM_NS(TFormBorderStyle)

// What closing a form does to it.
enum TCloseAction { caNone, caHide, caFree, caMinimize };
Q_ENUM_NS(TCloseAction)

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
Q_ENUM_NS(TAlignment)

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };
Q_ENUM_NS(TComboBoxStyle)

// The edges of a panel.
enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
Q_ENUM_NS(TBevelCut)

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
Q_ENUM_NS(TBevelShape)

enum TBevelStyle { bsLowered, bsRaised };
Q_ENUM_NS(TBevelStyle)

} // namespace vcl

Q_DECLARE_OPERATORS_FOR_FLAGS(vcl::TFontStyles)
