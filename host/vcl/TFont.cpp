/*
 * Holds a font's settings and converts them to and from QFont. The height is the one stored
 * measure, and Size is worked out from it at 96 pixels per inch. Setters go through change, which
 * emits Changed only when the value differs, while Follow writes the fields directly and stays
 * silent.
 */
#include "vcl/TFont.h"

#include <cmath>

namespace vcl {

namespace {
constexpr int kPixelsPerInch = 96;
constexpr int kPointsPerInch = 72;
constexpr int kDefaultHeight = -11;

// The platform's MulDiv: a * b / c rounded half away from zero.
int mulDiv(int a, int b, int c)
{
    return static_cast<int>(std::lround(static_cast<double>(a) * b / c));
}
} // namespace

TFont::TFont(QObject* parent)
    : QObject(parent), name_(rtl::AnsiString("MS Sans Serif")), height_(kDefaultHeight)
{
}

template <typename T> void TFont::change(T& field, const T& value)
{
    if (field == value)
        return;
    field = value;
    emit Changed();
}

void TFont::SetName(const rtl::AnsiString& name)
{
    change(name_, name);
}

void TFont::SetHeight(int height)
{
    change(height_, height);
}

int TFont::Size() const
{
    // For a height of -11, -11 * 72 / 96 is -8.25, rounded to -8, so the size is 8.
    return -mulDiv(height_, kPointsPerInch, kPixelsPerInch);
}

void TFont::SetSize(int points)
{
    // 8 points give 10.67 pixels, rounded to 11 and stored as -11.
    change(height_, -mulDiv(points, kPixelsPerInch, kPointsPerInch));
}

void TFont::SetStyle(TFontStyles style)
{
    change(style_, style);
}

void TFont::SetColor(TColor color)
{
    change(color_, color);
}

void TFont::SetCharset(TFontCharset charset)
{
    change(charset_, charset);
}

QFont TFont::ToQFont() const
{
    QFont font;
    font.setFamily(name_.toUnicode());
    // Qt refuses a pixel size of 0, so a zero height leaves the default font's size.
    if (height_ != 0)
        font.setPixelSize(std::abs(height_));
    font.setBold(style_.testFlag(fsBold));
    font.setItalic(style_.testFlag(fsItalic));
    font.setUnderline(style_.testFlag(fsUnderline));
    font.setStrikeOut(style_.testFlag(fsStrikeOut));
    return font;
}

void TFont::Follow(const QFont& font)
{
    name_ = rtl::AnsiString::fromUnicode(font.family());
    // Qt reports -1 here for a font that was set in points.
    if (font.pixelSize() > 0)
        height_ = -font.pixelSize();
    else
        height_ =
            -static_cast<int>(std::lround(font.pointSizeF() * kPixelsPerInch / kPointsPerInch));
    TFontStyles style;
    style.setFlag(fsBold, font.bold());
    style.setFlag(fsItalic, font.italic());
    style.setFlag(fsUnderline, font.underline());
    style.setFlag(fsStrikeOut, font.strikeOut());
    style_ = style;
}

} // namespace vcl
