/*
 * Converts a TColor to a QColor: a value whose top byte is FF is a system colour looked up in the
 * application's palette, any other a plain colour held in the low three bytes.
 */
#include "vcl/Graphics.h"

#include <QApplication>
#include <QPalette>

namespace vcl {

QColor ToQColor(TColor color)
{
    const auto value = static_cast<quint32>(color);
    if ((value & 0xFF000000u) == 0xFF000000u) {
        const QPalette palette = QApplication::palette();
        switch (color) {
        case clWindow:
            return palette.color(QPalette::Base);
        case clWindowText:
            return palette.color(QPalette::WindowText);
        case clBtnFace:
            return palette.color(QPalette::Button);
        case clBtnText:
            return palette.color(QPalette::ButtonText);
        case clGrayText:
            return palette.color(QPalette::Disabled, QPalette::Text);
        case clInfoBk:
            return palette.color(QPalette::ToolTipBase);
        case clInfoText:
            return palette.color(QPalette::ToolTipText);
        default:
            // System colours without a case of their own show as the window background.
            return palette.color(QPalette::Window);
        }
    }
    // Red is the lowest byte: 0x00FF8000 gives red 0x00, green 0x80 and blue 0xFF.
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

} // namespace vcl
