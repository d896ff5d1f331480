#pragma once

#include "rtl/AnsiString.h"
#include "vcl/Types.h"

#include <QFont>
#include <QObject>

namespace vcl {

// The font of a control or a form, as the platform describes it. A negative Height is the
// character height in pixels (-11 is 8 points at 96 pixels per inch); Size is the same in points.
class TFont : public QObject {
    Q_OBJECT
    Q_PROPERTY(rtl::AnsiString Name READ Name WRITE SetName)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(int Size READ Size WRITE SetSize)
    Q_PROPERTY(vcl::TFontStyles Style READ Style WRITE SetStyle)
    Q_PROPERTY(vcl::TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(vcl::TFontCharset Charset READ Charset WRITE SetCharset)

public:
    explicit TFont(QObject* parent = nullptr);

    rtl::AnsiString Name() const { return name_; }
    void SetName(const rtl::AnsiString& name);
    int Height() const { return height_; }
    void SetHeight(int height);
    int Size() const;
    void SetSize(int points);
    TFontStyles Style() const { return style_; }
    void SetStyle(TFontStyles style);
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    TFontCharset Charset() const { return charset_; }
    void SetCharset(TFontCharset charset);

    // The Qt font these settings describe (the colour is the palette's business).
    QFont ToQFont() const;
    // Takes name, height and style from a Qt font without announcing a change: the font of a
    // control that follows its parent's.
    void Follow(const QFont& font);

signals:
    void Changed();

private:
    template <typename T> void change(T& field, const T& value);

    rtl::AnsiString name_;
    int height_;
    TFontStyles style_;
    TColor color_ = clWindowText;
    TFontCharset charset_ = DEFAULT_CHARSET;
};

} // namespace vcl
